#pragma once

// Reads a stored payload text into a JSON value.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillmar::store {

// How deeply a payload's arrays and objects may nest. The page writes a few
// levels; a row nesting deeper was not written by the program and is refused
// rather than read, and an append of such a payload is refused as broken.
inline constexpr std::size_t kMaxPayloadDepth = 256;

// Parses `text` as one JSON value of the store's model (non-negative integers
// unsigned, negative ones signed, anything else a double; objects sorted, the
// last of a repeated key kept). The error is nlohmann's parse message (made
// valid UTF-8), or too_deep_text() for a text nesting deeper than
// kMaxPayloadDepth, which is refused before it is read.
//
// Loads parse every payload, so when simdjson is available it reads the text
// first and the value is built from its document; anything it refuses (bad
// JSON, integers beyond 64 bits) goes through nlohmann's parser, which gives
// the same values and the error texts.
Result<nlohmann::json, std::string> parse_payload(std::string_view text);

// The error text for a payload nesting deeper than kMaxPayloadDepth.
std::string too_deep_text();

// Appends the stored payload `text` to `out` as the JSON text the store's
// writer gives for its value, without building the value when it can: text
// already in that form (compact, object keys ascending and unique, strings
// escaped as the writer escapes them) is appended as it stands, once
// is_written_payload or, when that cannot tell, the fast parser has checked
// it; other JSON text is read into a value and written out. Numbers keep
// their stored spelling. On an error nothing is appended and the error is
// parse_payload's.
//
// Without the fast parser nothing is passed on as it stands: every text is
// read and written out, numbers in the writer's spelling.
Result<Unit, std::string> append_payload_text(std::string_view text, std::string& out);

// append_payload_text without the single-pass check: the text is always read
// by a parser (the fast one first, when it is built in).
Result<Unit, std::string> append_parsed_payload_text(std::string_view text, std::string& out);

// append_payload_text for a stored text already copied to the end of `out`,
// from `at` on: left as it stands when it is in the writer's form, else
// replaced by the written text; on an error `out` is cut back to `at`.
Result<Unit, std::string> settle_payload_text(std::string& out, std::size_t at);

}  // namespace quillmar::store
