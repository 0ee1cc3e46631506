#pragma once

// The start-up hook: fixes the program's folders, opens the event log and
// registers the shared states EventStore, app_state::StorePath and app_state::ArtPaths. Runs once,
// on the main thread, before any command is dispatched.

#include <string>

#include "base/result.h"
#include "src/app_state/app_handle.h"

namespace quillmar::shell {

// Success, or the text of the first step that failed (which ends the process).
Result<Unit, std::string> setup_app(const app_state::AppHandle& app);

}  // namespace quillmar::shell
