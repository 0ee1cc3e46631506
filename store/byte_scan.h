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

// Whether `text` is ASCII and goes into a JSON string as it is: no byte
// below the space, no '"', no '\\'. Ids, names and times are, and are short:
// checked here without a call.
inline bool is_plain_json_text(std::string_view text) {
  const auto clean = [](std::uint64_t word) {
    return (word & kByteHighs) == 0 && !any_byte_below(word, 0x20) && !any_byte_is(word, '"') &&
           !any_byte_is(word, '\\');
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (!clean(load_word(text, i))) return false;
  }
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace quillmar::store
