#pragma once

// Substring search tuned for session logs, whose bulk is Base64 text.

#include <cstddef>
#include <string_view>

namespace quillmar::art {

// Position of the first `needle` in `haystack` at or after `from`, or npos. An
// empty needle is found at `from`.
std::size_t find_from(std::string_view haystack, std::string_view needle, std::size_t from);

inline bool contains(std::string_view haystack, std::string_view needle) {
  return find_from(haystack, needle, 0) != std::string_view::npos;
}

}  // namespace quillmar::art
