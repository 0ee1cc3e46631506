#pragma once

// The desktop shell on GTK 4 and WebKitGTK 6.0.

#include <memory>
#include <string>

#include "base/result.h"
#include "src/platform/desktop_shell.h"

namespace quillmar::platform {

// The URI scheme the embedded page is served from: quillmar://app/<path>.
inline constexpr const char* kAssetScheme = "quillmar";
inline constexpr const char* kAssetHost = "app";

}  // namespace quillmar::platform
