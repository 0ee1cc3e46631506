#include "store/payload_reader.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/json_depth.h"
#include "base/utf8.h"
#include "store/byte_scan.h"
#include "store/json_text.h"
#include "store/written_payload.h"

#if QUILLMAR_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace quillmar::store {

namespace {

Result<nlohmann::json, std::string> parse_with_nlohmann(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    // The message quotes the bytes last read, which may end inside a character.
    return Err(utf8_lossy(error.what()));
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

// One parser and one padded copy of the text per thread, kept between rows
// and loads, so reading a payload allocates only what is built from it.
// The parser refuses texts nesting deeper than the store's limit, so a text
// it reads needs no scan of its own for depth.
simdjson::dom::parser limited_parser() {
  simdjson::dom::parser parser;
  if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, kMaxPayloadDepth) !=
      simdjson::SUCCESS) {
    // parse_fast sees the limit missing and scans each text instead.
  }
  return parser;
}

// Parses `text`, which must be followed by SIMDJSON_PADDING readable bytes.
simdjson::simdjson_result<simdjson::dom::element> parse_padded(std::string_view text) {
  thread_local simdjson::dom::parser parser = limited_parser();
  if (parser.max_depth() > kMaxPayloadDepth && json_text_depth(text) > kMaxPayloadDepth) {
    return simdjson::DEPTH_ERROR;
  }
  return parser.parse(text.data(), text.size(), false);
}

simdjson::simdjson_result<simdjson::dom::element> parse_fast(std::string_view text) {
  thread_local std::vector<char> padded;
  if (padded.size() < text.size() + simdjson::SIMDJSON_PADDING) {
    padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  }
  std::memcpy(padded.data(), text.data(), text.size());
  return parse_padded(std::string_view(padded.data(), text.size()));
}

// Whether `before` < `after` as bytes. Neighbouring keys mostly differ in their
// first byte, which settles it without a library compare.
bool ascending(std::string_view before, std::string_view after) {
  if (!before.empty() && !after.empty() && before[0] != after[0]) {
    return static_cast<unsigned char>(before[0]) < static_cast<unsigned char>(after[0]);
  }
  return before < after;
}

// Whether every object's keys are strictly ascending by bytes, as the writer
// orders them (a repeated key is not: the writer keeps one).
bool keys_ascending(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  if (element.type() == element_type::ARRAY) {
    const simdjson::dom::array array = element.get_array().value_unsafe();
    for (const auto item : array) {
      if (!keys_ascending(item)) return false;
    }
  } else if (element.type() == element_type::OBJECT) {
    std::string_view previous;
    bool first = true;
    const simdjson::dom::object object = element.get_object().value_unsafe();
    for (const auto field : object) {
      if (!first && !ascending(previous, field.key)) return false;
      first = false;
      previous = field.key;
      if (!keys_ascending(field.value)) return false;
    }
  }
  return true;
}

// Whether the text has no white space outside strings and escapes only what
// the writer escapes, in its way: \" \\ \b \t \n \f \r, and \u00xx in
// lower case for the other characters below U+0020. Says nothing about
// whether the text is JSON.
bool written_form(std::string_view text) {
  // Raw control characters are never part of JSON strings, so a text without
  // a backslash or any byte up to the space is compact with nothing escaped.
  // Most payloads are; one scan of eight bytes at a time tells.
  std::size_t clean = 0;
  while (clean + 8 <= text.size()) {
    const std::uint64_t word = load_word(text, clean);
    if (any_byte_below(word, '!') || any_byte_is(word, '\\')) break;
    clean += 8;
  }
  while (clean < text.size() && static_cast<unsigned char>(text[clean]) > ' ' &&
         text[clean] != '\\') {
    ++clean;
  }
  if (clean == text.size()) return true;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Eight bytes without a quote, a backslash or white space (or other
    // bytes below '!') change nothing.
    while (i + 8 <= text.size()) {
      const std::uint64_t word = load_word(text, i);
      if (any_byte_below(word, '!') || any_byte_is(word, '"') || any_byte_is(word, '\\')) break;
      i += 8;
    }
    if (i == text.size()) break;
    const char c = text[i];
    if (c == '"') {
      in_string = !in_string;
    } else if (!in_string) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
    } else if (c == '\\') {
      const std::size_t length = written_escape_length(text.substr(i + 1));
      if (length == 0) return false;
      i += length;
    }
  }
  return true;
}

#endif

}  // namespace

std::string too_deep_text() {
  return "the payload nests deeper than " + std::to_string(kMaxPayloadDepth) + " levels";
}

Result<nlohmann::json, std::string> parse_payload(std::string_view text) {
  // Whatever reads the value later (the writer, the page) never meets more
  // nesting than this.
  if (json_text_depth(text) > kMaxPayloadDepth) return Err(too_deep_text());
#if QUILLMAR_HAVE_SIMDJSON
  const auto document = parse_fast(text);
  if (document.error() == simdjson::SUCCESS) {
    nlohmann::json value;
    build(document.value_unsafe(), value);
    return value;
  }
#endif
  return parse_with_nlohmann(text);
}

Result<Unit, std::string> settle_payload_text(std::string& out, std::size_t at) {
#if QUILLMAR_HAVE_SIMDJSON
  const std::size_t end = out.size();
  if (is_written_payload(std::string_view(out).substr(at))) return Unit{};
  if (written_form(std::string_view(out).substr(at))) {
    // The fast parser reads past the end: zeros within the string's own
    // room, so the text needs no copy of its own.
    out.resize(end + simdjson::SIMDJSON_PADDING);
    const auto document = parse_padded(std::string_view(out).substr(at, end - at));
    const bool as_written =
        document.error() == simdjson::SUCCESS && keys_ascending(document.value_unsafe());
    out.resize(end);
    if (as_written) return Unit{};
  }
#endif
  const std::string text = out.substr(at);
  out.resize(at);
  return append_parsed_payload_text(text, out);
}

Result<Unit, std::string> append_payload_text(std::string_view text, std::string& out) {
#if QUILLMAR_HAVE_SIMDJSON
  if (is_written_payload(text)) {
    out.append(text);
    return Unit{};
  }
#endif
  return append_parsed_payload_text(text, out);
}

Result<Unit, std::string> append_parsed_payload_text(std::string_view text, std::string& out) {
  // The page reads what is passed on, so the same nesting limit holds: the
  // fast parser refuses deeper texts, and parse_payload names the fault.
#if QUILLMAR_HAVE_SIMDJSON
  if (written_form(text)) {
    const auto document = parse_fast(text);
    if (document.error() == simdjson::SUCCESS && keys_ascending(document.value_unsafe())) {
      out.append(text);
      return Unit{};
    }
  }
#endif
  auto value = parse_payload(text);
  if (!value) return Err(std::move(value).error());
  append_json_value(*value, out);
  return Unit{};
}

}  // namespace quillmar::store
