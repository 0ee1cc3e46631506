#include "store/payload_reader.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if QUILLMAR_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace quillmar::store {

namespace {

Result<nlohmann::json, std::string> parse_with_nlohmann(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return Err(std::string(error.what()));
  }
}

#if QUILLMAR_HAVE_SIMDJSON

void build(simdjson::dom::element element, nlohmann::json& out) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::OBJECT: {
      out = nlohmann::json::object();
      auto& members = out.get_ref<nlohmann::json::object_t&>();
      const simdjson::dom::object object = element.get_object().value_unsafe();
      for (const auto field : object) {
        // Stored payloads come sorted, so the end is the right hint; a key
        // seen before is overwritten, so the last one wins.
        auto slot = members.try_emplace(members.end(), std::string(field.key));
        build(field.value, slot->second);
      }
      return;
    }
    case element_type::ARRAY: {
      out = nlohmann::json::array();
      auto& items = out.get_ref<nlohmann::json::array_t&>();
      const simdjson::dom::array array = element.get_array().value_unsafe();
      items.reserve(array.size());
      for (const auto item : array) build(item, items.emplace_back());
      return;
    }
    case element_type::INT64: {
      const std::int64_t number = element.get_int64().value_unsafe();
      if (number >= 0) {
        out = static_cast<std::uint64_t>(number);
      } else {
        out = number;
      }
      return;
    }
    case element_type::UINT64:
      out = element.get_uint64().value_unsafe();
      return;
    case element_type::DOUBLE:
      out = element.get_double().value_unsafe();
      return;
    case element_type::STRING:
      out = std::string(element.get_string().value_unsafe());
      return;
    case element_type::BOOL:
      out = element.get_bool().value_unsafe();
      return;
    case element_type::NULL_VALUE:
      out = nullptr;
      return;
  }
}

#endif

}  // namespace

Result<nlohmann::json, std::string> parse_payload(std::string_view text) {
#if QUILLMAR_HAVE_SIMDJSON
  // One parser and one padded copy of the text per thread, kept between rows
  // and loads, so reading a payload allocates only the value itself.
  thread_local simdjson::dom::parser parser;
  thread_local std::vector<char> padded;
  if (padded.size() < text.size() + simdjson::SIMDJSON_PADDING) {
    padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  }
  std::memcpy(padded.data(), text.data(), text.size());
  const auto document = parser.parse(padded.data(), text.size(), false);
  if (document.error() == simdjson::SUCCESS) {
    nlohmann::json value;
    build(document.value_unsafe(), value);
    return value;
  }
#endif
  return parse_with_nlohmann(text);
}

}  // namespace quillmar::store
