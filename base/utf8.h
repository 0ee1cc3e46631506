#pragma once

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. The one validator both the event store and the art run use.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar {

// Length of the well-formed sequence at the start of `rest` (not empty), or,
// when it is ill-formed, minus the length of its maximal ill-formed prefix
// (at least 1), which is what a lossy reading replaces with one U+FFFD.
std::ptrdiff_t utf8_sequence(std::string_view rest);

// Index of the first byte from `from` on that is not ASCII, or the size when
// there is none. Stored texts and agent logs are mostly ASCII, so this tests
// 64 and then 8 bytes at a time where it can.
std::size_t skip_ascii(std::string_view bytes, std::size_t from);

bool is_valid_utf8(std::string_view bytes);

// The bytes read as UTF-8, each maximal ill-formed subsequence replaced by
// U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quillmar
