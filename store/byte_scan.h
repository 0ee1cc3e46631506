#pragma once

// Tests on eight bytes at once, for scanning JSON text quickly past the
// stretches that hold nothing of interest.

#include <bit>
#include <cstddef>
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

// The high bit of each byte of the word below `limit` (at most 0x80). The
// lowest bit set marks the lowest such byte exactly; bits above it may be
// set by a borrow, so only their presence says anything.
inline std::uint64_t bytes_below(std::uint64_t word, unsigned char limit) {
  return (word - limit * kByteOnes) & ~word & kByteHighs;
}

// The same marks for the bytes that equal `byte`.
inline std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (byte * kByteOnes);
  return (x - kByteOnes) & ~x & kByteHighs;
}

// Whether some byte of the word is below `limit` (at most 0x80).
inline bool any_byte_below(std::uint64_t word, unsigned char limit) {
  return bytes_below(word, limit) != 0;
}

// Whether some byte of the word equals `byte`.
inline bool any_byte_is(std::uint64_t word, unsigned char byte) {
  return bytes_equal(word, byte) != 0;
}

// Marks the bytes that cannot go into a JSON string as they are, or are not
// ASCII: below the space, '"', '\\', 0x80 and above.
inline std::uint64_t unplain_bytes(std::uint64_t word) {
  return (word & kByteHighs) | bytes_below(word, 0x20) | bytes_equal(word, '"') |
         bytes_equal(word, '\\');
}

// How many bytes of a word loaded from memory come before the first byte
// that `marks` marks (not zero). On a big-endian machine borrows run the
// other way, so no byte is skipped there.
inline std::size_t bytes_before_mark(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  }
  return 0;
}

// Whether `text` is ASCII and goes into a JSON string as it is: no byte
// below the space, no '"', no '\\'. Ids, names and times are, and are short:
// checked here without a call.
inline bool is_plain_json_text(std::string_view text) {
  const std::size_t size = text.size();
  if (size < 8) {
    // Padded with spaces, which are plain, to one word.
    std::uint64_t word = 0x20 * kByteOnes;
    if (size != 0) std::memcpy(&word, text.data(), size);
    return unplain_bytes(word) == 0;
  }
  // Whole words, then the last eight bytes, which may overlap the words
  // before them: no byte is looked at alone.
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (unplain_bytes(load_word(text, i)) != 0) return false;
  }
  return unplain_bytes(load_word(text, size - 8)) == 0;
}

}  // namespace quillmar::store
