/*
 * Decodes UTF-8 one code point at a time on top of utf8_sequence, and uses that to decide whether
 * a text holds only Unicode white space. A malformed sequence anywhere makes is_blank false.
 */
#include "store/unicode_text.h"

namespace quillmar::store {

std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code_point) {
  const std::ptrdiff_t length = utf8_sequence(text.substr(i));
  // Malformed bytes leave code_point as it was.
  if (length <= 0) return 0;
  // The value bits of the lead byte, by sequence length.
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  char32_t value = byte(0) & kLeadBits[length];
  for (std::ptrdiff_t k = 1; k < length; ++k)
    value = (value << 6) | (byte(static_cast<std::size_t>(k)) & 0x3F);
  code_point = value;
  return static_cast<std::size_t>(length);
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    const std::size_t length = decode_utf8(text, i, code_point);
    // A malformed byte ends the scan as not blank; an empty text never enters the loop and counts
    // as blank.
    if (length == 0 || !is_white_space(code_point)) return false;
    i += length;
  }
  return true;
}

}  // namespace quillmar::store
