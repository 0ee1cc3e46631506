#pragma once

// Tests on eight bytes at once, for scanning JSON text quickly past the
// stretches that hold nothing of interest.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillmar::store {

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101;
inline constexpr std::uint64_t kByteHighs = 0x8080808080808080;

// The eight bytes of `text` from `at`, which must lie within it.
inline std::uint64_t load_word(std::string_view text, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// Whether some byte of the word is below `limit` (at most 0x80).
inline bool any_byte_below(std::uint64_t word, unsigned char limit) {
  return ((word - limit * kByteOnes) & ~word & kByteHighs) != 0;
}

// Whether some byte of the word equals `byte`.
inline bool any_byte_is(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (byte * kByteOnes);
  return ((x - kByteOnes) & ~x & kByteHighs) != 0;
}

// Whether every byte of `text` is ASCII, and so the text UTF-8. Ids, names
// and times are, and are short: checked here without a call.
inline bool is_ascii(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t any = 0;
  for (; i + 8 <= text.size(); i += 8) any |= load_word(text, i);
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & kByteHighs) == 0;
}

}  // namespace quillmar::store
