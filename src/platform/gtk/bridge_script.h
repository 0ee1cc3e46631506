#pragma once

// The source of bridge.js, embedded at build time.

#include <string_view>

namespace quillmar::platform {

std::string_view bridge_script();

}  // namespace quillmar::platform
