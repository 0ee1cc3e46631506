#include "art/codec.h"

#include <glib.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/glib_ptr.h"

namespace quillmar::art {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::optional<std::string> decode_base64_strict(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  // Canonical padded text always has a length that is a multiple of four.
  if (text.size() % 4 != 0) return std::nullopt;
  // libsodium reads some bytes outside the alphabet (those above 0x7F among
  // them) as letters of it, so the alphabet is checked here first.
  const std::size_t padded = text.find_last_not_of('=') + 1;
  if (text.size() - padded > 2) return std::nullopt;
  for (std::size_t i = 0; i < padded; ++i) {
    const char c = text[i];
    if (!g_ascii_isalnum(c) && c != '+' && c != '/') return std::nullopt;
  }
  std::string bytes(text.size() / 4 * 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  const int status =
      sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
  // Without `end` libsodium would also stop quietly at the first stray character.
  if (status != 0 || end != text.data() + text.size()) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

std::size_t scalar_count(std::string_view valid_utf8) {
  std::size_t count = 0;
  for (const char byte : valid_utf8) count += !is_continuation(static_cast<unsigned char>(byte));
  return count;
}

std::string_view last_scalar_values(std::string_view valid_utf8, std::size_t count) {
  std::size_t start = valid_utf8.size();
  std::size_t taken = 0;
  while (start > 0 && taken < count) {
    --start;
    if (!is_continuation(static_cast<unsigned char>(valid_utf8[start]))) ++taken;
  }
  return valid_utf8.substr(start);
}

// A character read by utf8_lossy takes at most four bytes (a well-formed
// sequence; an ill-formed one is replaced after at most three), so 4 × count
// bytes from a character's start hold `count` characters. A cut stream's kept
// bytes may begin inside a sequence: reading starts at the first byte that is
// not a continuation byte, or after three that are (no sequence has more than
// three), both of which begin a character in the whole stream's reading too,
// hence the three bytes more.
Utf8Tail::Utf8Tail(std::size_t count) : count_(count), keep_(4 * count + 3) {}

void Utf8Tail::append(std::string_view bytes) {
  if (bytes.size() >= keep_) {
    cut_ = cut_ || !bytes_.empty() || bytes.size() > keep_;
    bytes_.assign(bytes.substr(bytes.size() - keep_));
    return;
  }
  bytes_.append(bytes);
  // Trimmed in steps of at least keep_ bytes, so each byte moves at most once.
  if (bytes_.size() >= 2 * keep_) {
    bytes_.erase(0, bytes_.size() - keep_);
    cut_ = true;
  }
}

std::string Utf8Tail::text() const {
  std::string_view kept = bytes_;
  if (cut_) {
    std::size_t start = 0;
    while (start < 3 && start < kept.size() &&
           is_continuation(static_cast<unsigned char>(kept[start])))
      ++start;
    kept.remove_prefix(start);
  }
  return std::string(last_scalar_values(utf8_lossy(kept), count_));
}

std::string unicode_lower(std::string_view valid_utf8) {
  // GLib's result ends at its first NUL, so a text holding NULs is lowered piece by piece.
  std::string lower;
  lower.reserve(valid_utf8.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t nul = std::min(valid_utf8.find('\0', from), valid_utf8.size());
    const std::string_view piece = valid_utf8.substr(from, nul - from);
    if (!piece.empty()) {
      const GCharPtr lowered(g_utf8_strdown(piece.data(), static_cast<gssize>(piece.size())));
      if (lowered) lower += lowered.get();
    }
    if (nul == valid_utf8.size()) break;
    lower += '\0';
    from = nul + 1;
  }
  return lower;
}

}  // namespace quillmar::art
