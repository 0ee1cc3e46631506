#include "store/written_payload.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"
#include "store/byte_scan.h"
#include "store/payload_reader.h"

namespace quillmar::store {

namespace {

// The fast parser already refuses some texts that open a container at the
// limit's own depth, so the check stops one level short of it.
constexpr std::size_t kDeepestOpen = kMaxPayloadDepth - 1;

// Integers of up to 18 digits fit in 64 bits whatever their sign.
constexpr std::ptrdiff_t kLongestInteger = 18;
// Bounds well inside the range of a double, so that no number passed as
// sure is read as infinite, and no digit string is long enough to matter.
constexpr std::ptrdiff_t kMostDigits = 40;
constexpr long kFurthestPower = 300;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An array or object still open: for an object, its last key so far.
// Left without initial values: the check keeps room for the deepest nesting
// on its stack and fills in only what it opens.
struct Open {
  bool object;
  const char* key;  // null until the first key
  std::size_t key_size;
};

// From just after a string's opening quote at `p`: past its closing quote
// when the string is as the writer writes it, else null. `escaped` is set
// when it holds an escape.
const char* skip_string(const char* p, const char* end, bool& escaped) {
  for (;;) {
    // ASCII bytes other than a quote, a backslash or a control character
    // need no closer look; most strings are made of nothing else.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t marks = unplain_bytes(word);
      if (marks != 0) {
        p += bytes_before_mark(marks);
        break;
      }
      p += 8;
    }
    if (p == end) return nullptr;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p + 1;
    if (c == '\\') {
      escaped = true;
      const std::size_t length =
          written_escape_length(std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
      if (length == 0) return nullptr;
      p += 1 + length;
    } else if (c < 0x20) {
      return nullptr;
    } else if (c < 0x80) {
      ++p;
    } else {
      const std::ptrdiff_t length =
          utf8_sequence(std::string_view(p, static_cast<std::size_t>(end - p)));
      if (length < 0) return nullptr;
      p += length;
    }
  }
}

// From a number's first byte at `p`: past the number when it follows JSON's
// grammar and the fast parser reads it, sure, without refusing it (see the
// bounds above), else null.
const char* skip_number(const char* p, const char* end) {
  if (*p == '-') ++p;
  const char* const whole_from = p;
  if (p == end || !is_digit(*p)) return nullptr;
  if (*p == '0') {
    ++p;
  } else {
    while (p != end && is_digit(*p)) ++p;
  }
  const std::ptrdiff_t whole = p - whole_from;
  std::ptrdiff_t fraction = 0;
  if (p != end && *p == '.') {
    const char* const fraction_from = ++p;
    while (p != end && is_digit(*p)) ++p;
    fraction = p - fraction_from;
    if (fraction == 0) return nullptr;
  }
  const bool has_exponent = p != end && (*p == 'e' || *p == 'E');
  if (fraction == 0 && !has_exponent) return whole <= kLongestInteger ? p : nullptr;
  long exponent = 0;
  if (has_exponent) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* const exponent_from = p;
    while (p != end && is_digit(*p) && p - exponent_from < 4)
      exponent = exponent * 10 + (*p++ - '0');
    if (p == exponent_from || (p != end && is_digit(*p))) return nullptr;
    if (negative) exponent = -exponent;
  }
  // The value is below 10^(whole + exponent), and unless it is zero at least
  // 10^(exponent - fraction).
  if (whole + fraction > kMostDigits || whole + exponent > kFurthestPower ||
      exponent - fraction < -kFurthestPower) {
    return nullptr;
  }
  return p;
}

// Past `word` (true, false or null) when the text at `p` spells it, else null.
const char* skip_word(const char* p, const char* end, std::string_view word) {
  if (static_cast<std::size_t>(end - p) < word.size() ||
      std::memcmp(p, word.data(), word.size()) != 0) {
    return nullptr;
  }
  return p + word.size();
}

// Whether `key` comes strictly after `before` by bytes.
bool comes_after(std::string_view before, std::string_view key) {
  // Neighbouring keys mostly differ in their first byte.
  if (!before.empty() && !key.empty() && before[0] != key[0]) {
    return static_cast<unsigned char>(before[0]) < static_cast<unsigned char>(key[0]);
  }
  return before < key;
}

// From a member's key at `p`: past the key and its colon when the key has no
// escape and comes after the object's last one, else null.
const char* skip_key(const char* p, const char* end, Open& object) {
  if (p == end || *p != '"') return nullptr;
  const char* const key = p + 1;
  bool escaped = false;
  p = skip_string(key, end, escaped);
  // An escaped key would have to be compared as it reads, not as it is
  // spelled; the parsers decide those.
  if (p == nullptr || escaped) return nullptr;
  const auto key_size = static_cast<std::size_t>(p - 1 - key);
  if (object.key != nullptr && !comes_after(std::string_view(object.key, object.key_size),
                                            std::string_view(key, key_size))) {
    return nullptr;
  }
  object.key = key;
  object.key_size = key_size;
  if (p == end || *p != ':') return nullptr;
  return p + 1;
}

}  // namespace

std::size_t written_escape_length(std::string_view rest) {
  if (rest.empty()) return 0;
  switch (rest[0]) {
    case '"':
    case '\\':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return 1;
    case 'u':
      break;
    default:
      return 0;
  }
  if (rest.size() < 5 || rest[1] != '0' || rest[2] != '0') return 0;
  const char high = rest[3];
  const char low = rest[4];
  const bool lower_hex = is_digit(low) || (low >= 'a' && low <= 'f');
  if ((high != '0' && high != '1') || !lower_hex) return 0;
  // The writer's short forms stand for U+0008, 09, 0A, 0C and 0D.
  if (high == '0' && (low == '8' || low == '9' || low == 'a' || low == 'c' || low == 'd')) {
    return 0;
  }
  return 5;
}

bool is_written_payload(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::array<Open, kDeepestOpen> open;
  std::size_t depth = 0;
  for (;;) {
    // A value starts at `p`.
    if (p == end) return false;
    switch (*p) {
      case '{':
      case '[': {
        if (depth == kDeepestOpen) return false;
        const bool object = *p++ == '{';
        if (p != end && *p == (object ? '}' : ']')) {
          ++p;
          break;
        }
        Open& opened = open[depth++];
        opened = Open{object, nullptr, 0};
        if (object) {
          p = skip_key(p, end, opened);
          if (p == nullptr) return false;
        }
        continue;
      }
      case '"': {
        bool escaped = false;
        p = skip_string(p + 1, end, escaped);
        break;
      }
      case 't':
        p = skip_word(p, end, "true");
        break;
      case 'f':
        p = skip_word(p, end, "false");
        break;
      case 'n':
        p = skip_word(p, end, "null");
        break;
      default:
        p = skip_number(p, end);
        break;
    }
    if (p == nullptr) return false;
    // The value has ended: close the containers that end with it, up to the
    // comma before the next value.
    for (;;) {
      if (depth == 0) return p == end;
      if (p == end) return false;
      Open& top = open[depth - 1];
      if (*p == ',') {
        ++p;
        if (top.object) {
          p = skip_key(p, end, top);
          if (p == nullptr) return false;
        }
        break;
      }
      if (*p != (top.object ? '}' : ']')) return false;
      ++p;
      --depth;
    }
  }
}

}  // namespace quillmar::store
