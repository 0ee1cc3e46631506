#include "art/text_search.h"

#include <string.h>

#include <cstring>

namespace quillmar::art {
namespace {

// How well a byte serves as the anchor of a search: bytes that never occur in
// Base64 text skip image payloads at memchr speed, and the quotation mark at
// least skips them too.
int anchor_rank(unsigned char byte) {
  const bool base64 = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '+' || byte == '/' || byte == '=';
  if (base64) return 0;
  if (byte == '"') return 1;
  switch (byte) {
    case ' ':
    case ':':
    case ',':
    case '{':
    case '}':
    case '[':
    case ']':
    case '.':
    case '\\':
      return 1;  // common in JSON lines
    default:
      return 2;
  }
}

}  // namespace

std::size_t find_from(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (from > haystack.size() || needle.size() > haystack.size() - from) {
    return needle.empty() && from <= haystack.size() ? from : std::string_view::npos;
  }
  if (needle.empty()) return from;
  std::size_t anchor = 0;
  int best = -1;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    const int rank = anchor_rank(static_cast<unsigned char>(needle[i]));
    if (rank > best) {
      best = rank;
      anchor = i;
      if (rank == 2) break;
    }
  }
  if (best == 0) {
    const void* hit =
        memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data())
               : std::string_view::npos;
  }
  // Look for the anchor byte, then compare the whole needle around it.
  const char* const begin = haystack.data();
  const char* const last_start = begin + haystack.size() - needle.size();
  const char* scan = begin + from + anchor;
  const char* const scan_end = last_start + anchor + 1;
  while (scan < scan_end) {
    const void* hit = std::memchr(scan, needle[anchor], static_cast<std::size_t>(scan_end - scan));
    if (!hit) break;
    const char* start = static_cast<const char*>(hit) - anchor;
    if (std::memcmp(start, needle.data(), needle.size()) == 0) {
      return static_cast<std::size_t>(start - begin);
    }
    scan = static_cast<const char*>(hit) + 1;
  }
  return std::string_view::npos;
}

}  // namespace quillmar::art
