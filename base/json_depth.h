#pragma once

// How deeply a JSON text nests, found by a plain scan: readers and writers
// that recurse are only given texts within a stated depth.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quillmar {

// How deeply the arrays and objects of a JSON text nest (0 for a scalar,
// 1 for [1], 2 for {"a":[]}); brackets inside strings are not counted. The
// text is only scanned, not checked to be JSON.
inline std::size_t json_text_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace quillmar
