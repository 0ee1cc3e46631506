#pragma once

// Reads a stored payload text into a JSON value.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillmar::store {

// Parses `text` as one JSON value of the store's model (non-negative integers
// unsigned, negative ones signed, anything else a double; objects sorted, the
// last of a repeated key kept). The error is nlohmann's parse message.
//
// Loads parse every payload, so when simdjson is available it reads the text
// first and the value is built from its document; anything it refuses (bad
// JSON, integers beyond 64 bits, very deep nesting) goes through nlohmann's
// parser, which gives the same values and the error texts.
Result<nlohmann::json, std::string> parse_payload(std::string_view text);

}  // namespace quillmar::store
