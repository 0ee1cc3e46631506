#pragma once

// Builders of session-log lines shaped like the agent's, for tests and the
// benchmark. Only the markers and keys the search relies on matter.

#include <sodium.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillmar::art::testing {

inline std::string base64(std::string_view bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

// Bytes that look like a PNG and differ by seed; size >= 8.
inline std::string fake_png(unsigned seed, std::size_t size) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  unsigned state = seed * 2654435761u + 1;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 16));
  }
  bytes.resize(size);
  return bytes;
}

// The prompt as the agent records it; `text` is already JSON-escaped.
inline std::string prompt_line(std::string_view text) {
  return R"({"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")" +
         std::string(text) + R"("}]}})";
}

inline std::string tool_call_line(std::string_view call_id) {
  return R"({"type":"response_item","payload":{"type":"function_call","name":"image_gen","call_id":")" +
         std::string(call_id) + R"(","arguments":"{}"}})";
}

inline std::string result_line(std::string_view payload) {
  return R"({"type":"response_item","payload":{"type":"image_generation_call","status":"completed","result":")" +
         std::string(payload) + R"("}})";
}

inline std::string input_image_line(std::string_view call_id, std::string_view payload) {
  return R"({"type":"response_item","payload":{"type":"function_call_output","call_id":")" +
         std::string(call_id) +
         R"(","output":[{"type":"input_image","image_url":"data:image/png;base64,)" +
         std::string(payload) + R"("}]}})";
}

// `text` is already JSON-escaped.
inline std::string assistant_line(std::string_view text) {
  return R"({"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":")" +
         std::string(text) + R"("}]}})";
}

inline std::string rate_limits_line(std::string_view primary, std::string_view secondary) {
  return R"({"type":"event_msg","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":)" +
         std::string(primary) + R"(},"secondary":{"used_percent":)" + std::string(secondary) +
         "}}}}";
}

inline std::string log_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

}  // namespace quillmar::art::testing
