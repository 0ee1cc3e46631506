/*
 * Walks UTF-8 text with skip_ascii jumping over ASCII runs a word at a time and utf8_sequence
 * checking each multibyte sequence where a run ends. is_valid_utf8 stops at the first negative
 * length. utf8_lossy copies ASCII runs and well-formed sequences unchanged and writes one U+FFFD
 * for each ill-formed prefix, moving past exactly that prefix.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace quillmar {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::ptrdiff_t utf8_sequence(std::string_view rest) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte's range depends on the lead; this is how overlong forms (E0 80..9F, F0
  // 80..8F) and surrogates (ED A0..BF) are refused. Leads C0, C1 and F5..FF give -1 at once.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut off at the end counts its present bytes as the ill-formed prefix: E2 82 at
    // the end gives -2.
    if (i >= rest.size()) return -static_cast<std::ptrdiff_t>(i);
    const unsigned char byte = at(i);
    const bool fits = i == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
    if (!fits) return -static_cast<std::ptrdiff_t>(i);
  }
  return static_cast<std::ptrdiff_t>(length);
}

std::size_t skip_ascii(std::string_view bytes, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = from;
  // Eight words are ORed so one test covers 64 bytes. A high bit only ends this loop; the 8-byte
  // and single-byte loops below then find the exact position.
  while (i + 64 <= bytes.size()) {
    std::uint64_t words[8];
    std::memcpy(words, bytes.data() + i, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words) any |= word;
    if (any & kHighBits) break;
    i += 64;
  }
  while (i + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & kHighBits) break;
    i += 8;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while ((i = skip_ascii(bytes, i)) < bytes.size()) {
    const std::ptrdiff_t length = utf8_sequence(bytes.substr(i));
    if (length < 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t ascii_end = skip_ascii(bytes, i);
    text.append(bytes.substr(i, ascii_end - i));
    i = ascii_end;
    if (i == bytes.size()) break;
    const std::ptrdiff_t length = utf8_sequence(bytes.substr(i));
    if (length > 0) {
      text.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      text.append("\xEF\xBF\xBD");
      i += static_cast<std::size_t>(-length);
    }
  }
  return text;
}

}  // namespace quillmar
