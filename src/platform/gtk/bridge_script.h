#pragma once

// The sources of bridge.js (the page's world) and bridge_relay.js (the
// shell's own script world), embedded at build time.

#include <string_view>

namespace quillmar::platform {

std::string_view bridge_script();
std::string_view bridge_relay_script();

}  // namespace quillmar::platform
