#pragma once

// Builders of session-log lines shaped like the agent's, for tests and the
// benchmark. Only the markers and keys the search relies on matter.

#include <sodium.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// The message that closes the log write_blank_png_log writes.
inline constexpr std::string_view kBlankPngMessage = "Here is the panel you asked for.";

// Writes a finished run's log whose image tool result is a "PNG" of
// `image_bytes` bytes (>= 9: the signature, then zeros), a piece at a time so
// that the writer never holds the image: the prompt with the mark, the tool
// call, the result and a closing message.
inline void write_blank_png_log(const std::filesystem::path& path, std::string_view mark,
                                std::uint64_t image_bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string result = result_line("");
  const std::size_t payload_at = result.find(R"("result":")") + 10;
  out << log_text({prompt_line("Draw panel p1 with image_gen.\\n印: " + std::string(mark)),
                   tool_call_line("call_1")})
      << result.substr(0, payload_at);
  out << "iVBORw0KGgoA";  // the signature and one zero byte
  std::uint64_t zeros = image_bytes - 9;
  const std::string groups(4 << 20, 'A');  // 3 MiB of zero bytes
  for (; zeros >= 3 << 20; zeros -= 3 << 20) out << groups;
  out << std::string(zeros / 3 * 4, 'A')
      << (zeros % 3 == 1   ? "AA=="
          : zeros % 3 == 2 ? "AAA="
                           : "");
  out << result.substr(payload_at) << "\n" << assistant_line(kBlankPngMessage) << "\n";
}

}  // namespace quillmar::art::testing
