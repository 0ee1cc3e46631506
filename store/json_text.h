#pragma once

// Text helpers shared by the event JSON writer, the readers' error texts and
// the store error's debug text.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/json_number.h"

namespace quillmar::store {

// Appends `text` as a JSON string: only '"', '\\' and U+0000..U+001F are
// escaped ("\b", "\t", "\n", "\f", "\r", else "\u00xx" in lower-case hex).
void append_json_string(std::string_view text, std::string& out);

// Appends `value` compactly with sorted object keys, strings as above and
// doubles as `append_json_double` writes them. Any depth of nesting is
// written; the walk does not recurse.
void append_json_value(const nlohmann::json& value, std::string& out);

// How deeply the arrays and objects of a value nest (0 for a scalar, 1 for
// [1]), as json_text_depth counts them for its text.
std::size_t json_value_depth(const nlohmann::json& value);

// Names a JSON value met where another type was expected: "null",
// "boolean `true`", "integer `7`", "floating point `1.5`", "string \"x\"",
// "sequence" or "map".
std::string describe_value(const nlohmann::json& value);

// `text` in double quotes with backslash escapes for the double quote, the
// backslash and control characters, e.g. "say \"hi\"\n".
std::string debug_quoted(std::string_view text);

}  // namespace quillmar::store
