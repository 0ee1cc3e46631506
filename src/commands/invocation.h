#pragma once

// One command call as the dispatcher receives it.

#include <memory>
#include <string>

#include "src/app_state/app_handle.h"
#include "src/platform/command_bridge.h"

namespace quillmar::commands {

struct Invocation {
  std::string command;
  platform::InvokeBody body;
  app_state::AppHandle app;
  // Answers the page exactly once. Taken by the command that handles the
  // call; left in place when no command has the name.
  std::unique_ptr<platform::Responder> responder;
};

}  // namespace quillmar::commands
