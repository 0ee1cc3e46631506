/*
 * Writes JSON text and the short texts that name values in error messages. append_json_string
 * escapes only '"', '\\' and bytes below 0x20, copying untouched runs whole. append_json_value
 * walks arrays and objects with its own per-thread stack, writing leaves through append_scalar and
 * keys through append_json_string. json_value_depth counts nesting with the same kind of explicit
 * stack. describe_value and debug_quoted build readable texts; debug_quoted decodes UTF-8 and
 * shows any undecodable byte as a \x escape.
 */
#include "store/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "store/unicode_text.h"

namespace quillmar::store {

namespace {

// Lower-case digits indexed by nibble, shared by append_hex, append_json_string and debug_quoted.
constexpr char kHexDigits[] = "0123456789abcdef";

// Eight buffer slots hold the eight nibbles of a 32-bit unsigned; e.g. 0x1F gives "1f" and 0 gives
// "0".
void append_hex(unsigned value, std::string& out) {
  // Minimal lower-case hex digits, at least one.
  char buffer[8];
  int length = 0;
  // Digits are collected least significant first, then pushed in reverse order.
  do {
    buffer[length++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (length > 0) out.push_back(buffer[--length]);
}

}  // namespace

void append_json_string(std::string_view text, std::string& out) {
  out.push_back('"');
  // Start of the run not yet copied, so plain runs are appended whole; e.g. a"b appends "a" at
  // i=1, then \", then "b" at the end.
  std::size_t clean_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes 0x80 and above pass unchanged, so UTF-8 sequences are copied as they are.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, clean_from, i - clean_from);
    clean_from = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out.push_back(kHexDigits[c >> 4]);
        out.push_back(kHexDigits[c & 0xF]);
    }
  }
  out.append(text, clean_from, text.size() - clean_from);
  out.push_back('"');
}

namespace {

// Writes one value that holds no other values.
void append_scalar(const nlohmann::json& value, std::string& out) {
  using value_t = nlohmann::json::value_t;
  switch (value.type()) {
    case value_t::boolean:
      out += value.get_ref<const nlohmann::json::boolean_t&>() ? "true" : "false";
      return;
    case value_t::number_integer:
      out += std::to_string(value.get_ref<const nlohmann::json::number_integer_t&>());
      return;
    case value_t::number_unsigned:
      out += std::to_string(value.get_ref<const nlohmann::json::number_unsigned_t&>());
      return;
    case value_t::number_float:
      append_json_double(value.get_ref<const nlohmann::json::number_float_t&>(), out);
      return;
    case value_t::string:
      append_json_string(value.get_ref<const nlohmann::json::string_t&>(), out);
      return;
    case value_t::binary: {
      // Not part of the JSON model; written as the array of its bytes.
      out.push_back('[');
      // Each byte is written as a decimal number, e.g. bytes 1 and 255 give [1,255].
      bool first = true;
      for (std::uint8_t byte : value.get_ref<const nlohmann::json::binary_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        out += std::to_string(byte);
      }
      out.push_back(']');
      return;
    }
    default:
      out += "null";
      return;
  }
}

// An array or object being written: where its walk stands.
struct OpenContainer {
  // Points into the caller's value; only the iterator matching its kind is used.
  const nlohmann::json* value;
  nlohmann::json::array_t::const_iterator next_element;
  nlohmann::json::object_t::const_iterator next_member;
  bool first = true;
};

}  // namespace

void append_json_value(const nlohmann::json& value, std::string& out) {
  // A value read from elsewhere may nest as deep as it likes, so the walk
  // keeps its own stack rather than recursing.
  // Kept per thread between calls: writing a payload allocates nothing of its own.
  thread_local std::vector<OpenContainer> open;
  // The stack is emptied so a call never sees entries from an earlier one, while its capacity is
  // kept.
  open.clear();
  const auto enter = [&](const nlohmann::json& element) {
    if (element.is_array()) {
      out.push_back('[');
      open.push_back({&element, element.get_ref<const nlohmann::json::array_t&>().begin(), {}});
    } else if (element.is_object()) {
      out.push_back('{');
      open.push_back({&element, {}, element.get_ref<const nlohmann::json::object_t&>().begin()});
    } else {
      append_scalar(element, out);
    }
  };
  enter(value);
  while (!open.empty()) {
    // This reference into the vector is valid only until the next push.
    OpenContainer& top = open.back();
    if (top.value->is_array()) {
      const auto& elements = top.value->get_ref<const nlohmann::json::array_t&>();
      // Trace [1,[2]]: '[' pushes the outer array, 1 is written as a scalar, then ',' and '[' push
      // the inner array, 2 follows, and two pops write "]]".
      if (top.next_element == elements.end()) {
        out.push_back(']');
        open.pop_back();
        continue;
      }
      if (!top.first) out.push_back(',');
      top.first = false;
      // `enter` may grow the stack, which moves `top`: step past first.
      const nlohmann::json& element = *top.next_element++;
      enter(element);
    } else {
      // std::map keeps the keys in ascending byte order already.
      const auto& members = top.value->get_ref<const nlohmann::json::object_t&>();
      if (top.next_member == members.end()) {
        out.push_back('}');
        open.pop_back();
        continue;
      }
      if (!top.first) out.push_back(',');
      top.first = false;
      // The key and element refer into the object's map, not the stack, so they stay valid while
      // enter pushes.
      const auto& [key, element] = *top.next_member++;
      append_json_string(key, out);
      out.push_back(':');
      enter(element);
    }
  }
}

// Each pending entry carries the number of containers above it; for [[1],{}] the root gives 1 and
// both inner containers give 2.
std::size_t json_value_depth(const nlohmann::json& value) {
  std::size_t deepest = 0;
  thread_local std::vector<std::pair<const nlohmann::json*, std::size_t>> pending;
  pending.assign(1, {&value, 0});
  while (!pending.empty()) {
    const auto [element, above] = pending.back();
    pending.pop_back();
    // Inner scalars are never pushed, so only a scalar root is skipped here, which leaves 0.
    if (!element->is_structured()) continue;
    deepest = std::max(deepest, above + 1);
    for (const auto& inner : *element) {
      if (inner.is_structured()) pending.emplace_back(&inner, above + 1);
    }
  }
  return deepest;
}

std::string describe_value(const nlohmann::json& value) {
  using value_t = nlohmann::json::value_t;
  switch (value.type()) {
    case value_t::null:
    // A discarded value is named the same as null.
    case value_t::discarded:
      return "null";
    case value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case value_t::number_float: {
      std::string text = "floating point `";
      append_json_double(value.get<double>(), text);
      return text + "`";
    }
    case value_t::string:
      // Quoted with debug_quoted, so control characters and invalid bytes stay visible.
      return "string " + debug_quoted(value.get_ref<const nlohmann::json::string_t&>());
    case value_t::array:
    case value_t::binary:
      return "sequence";
    case value_t::object:
      return "map";
  }
  // Reached only when the type matches none of the listed cases.
  return "null";
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    const std::size_t length = decode_utf8(text, i, code_point);
    // A zero length means no character could be decoded at i, so one byte is consumed.
    if (length == 0) {
      // Not UTF-8: show the byte itself rather than lose it.
      out += "\\x";
      const auto byte = static_cast<unsigned char>(text[i]);
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0xF]);
      ++i;
      continue;
    }
    switch (code_point) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) {
          out += "\\u{";
          append_hex(static_cast<unsigned>(code_point), out);
          out.push_back('}');
        } else {
          // Any other code point is copied as its original encoded bytes.
          out.append(text, i, length);
        }
    }
    i += length;
  }
  out.push_back('"');
  return out;
}

}  // namespace quillmar::store
