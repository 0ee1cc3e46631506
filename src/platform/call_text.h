#pragma once

// The texts of one call: what the page's bridge posts, read into a call, and
// the answer the shell sends back.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "src/platform/command_bridge.h"

namespace quillmar::platform {

// Nesting and size limits of a call's arguments. The page's bridge refuses
// larger calls before sending them; these keep the shell safe all the same.
inline constexpr std::size_t kMaxArgumentDepth = 256;
inline constexpr std::size_t kMaxMessageSize = 64 * 1024 * 1024;

// Reads the text the bridge posted: {"command": name, "args": value}, or
// {"command": name, "bytes": Base64 text} for raw-byte arguments. The call
// comes without a responder; the error says what is wrong with the text.
Result<CommandCall, std::string> read_call_text(std::string_view text);

// The answer's envelope, {"<tag>": value}, around the JSON text of the value
// as it was written. The page reads UTF-8 only: stray bytes become U+FFFD.
std::string answer_text(std::string_view tag, std::string_view json_text);

}  // namespace quillmar::platform
