#pragma once

// Byte and text helpers of the art run, kept apart so they can be tested alone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"  // is_valid_utf8 and utf8_lossy, with which these go together

namespace quillmar::art {

// Standard Base64 in canonical form only: the "+" "/" alphabet, "=" padding to
// a multiple of four, no other characters (no bytes above 0x7F either) and no
// non-zero trailing bits.
std::optional<std::string> decode_base64_strict(std::string_view text);

// Number of Unicode scalar values in valid UTF-8.
std::size_t scalar_count(std::string_view valid_utf8);

// The last `count` scalar values of valid UTF-8 (the whole text when shorter).
std::string_view last_scalar_values(std::string_view valid_utf8, std::size_t count);

// The end of a byte stream too long to keep whole: only as many of its last
// bytes as its last `count` characters can take when read by utf8_lossy.
class Utf8Tail {
 public:
  explicit Utf8Tail(std::size_t count);
  void append(std::string_view bytes);
  // last_scalar_values(utf8_lossy(everything appended), count).
  std::string text() const;

 private:
  std::size_t count_;
  std::size_t keep_;
  std::string bytes_;
  bool cut_ = false;
};

// Full Unicode lower-casing of valid UTF-8, final capital sigma included.
std::string unicode_lower(std::string_view valid_utf8);

}  // namespace quillmar::art
