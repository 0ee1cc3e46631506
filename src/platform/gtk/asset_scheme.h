#pragma once

// Serves the embedded page to the web view from a URI scheme of its own,
// registered as secure and CORS-enabled so that the page behaves as on an
// https origin (module scripts load, local storage is kept).

#include <webkit/webkit.h>

#include "src/platform/desktop_shell.h"

namespace quillmar::platform {

// Answers <scheme>://<host>/<path> with the asset at "/<path>" (query and
// fragment ignored); anything else is "not found".
void register_asset_scheme(WebKitWebContext* context, const char* scheme, const char* host,
                           AssetLookup assets);

}  // namespace quillmar::platform
