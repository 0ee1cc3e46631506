#pragma once

// A single-pass check that a stored payload text is already in the form the
// store's writer gives, so a load can pass it on without reading it into a
// value first.

#include <cstddef>
#include <string_view>

namespace quillmar::store {

// Whether `text` is certainly one JSON value exactly as the writer writes it:
// compact, object keys strictly ascending by bytes, strings escaped only as
// the writer escapes them, valid UTF-8, nested less deeply than
// kMaxPayloadDepth, every number one that the fast parser reads.
//
// The answer is sure only when it is yes. Texts this check does not settle
// (a key with an escape, an integer of 19 digits or more, a number near the
// ends of the double range, nesting at the limit) answer no, as do texts that
// are not in the writer's form; the parsers then decide as before, and name
// the fault when there is one.
bool is_written_payload(std::string_view text);

// How long the escape at the start of `rest` (just after its backslash) is
// when the writer writes it so: 1 for \" \\ \b \f \n \r \t, 5 for \u00xx in
// lower case standing for another character below U+0020; else 0.
std::size_t written_escape_length(std::string_view rest);

}  // namespace quillmar::store
