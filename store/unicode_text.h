#pragma once

// Small UTF-8 helpers for the store's checks.

#include <cstddef>
#include <string_view>

#include "base/utf8.h"  // is_valid_utf8

namespace quillmar::store {

// Decodes the code point starting at `text[i]`; returns its byte length, or 0
// when the bytes there are not well-formed UTF-8.
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code_point);

// Characters with the Unicode White_Space property (U+3000 included).
bool is_white_space(char32_t code_point);

// True when nothing but white space remains once both ends are trimmed.
bool is_blank(std::string_view text);

}  // namespace quillmar::store
