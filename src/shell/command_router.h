#pragma once

// Routes every call from the page: the program's own commands to the
// dispatcher, facility commands through the permission set to the shell's
// facilities. Calls from a page the program did not serve are refused.
// Every call is answered exactly once.

#include <string>
#include <string_view>

#include "config/permissions.h"
#include "src/app_state/app_handle.h"
#include "src/platform/command_bridge.h"
#include "src/shell/facilities.h"

namespace quillmar::shell {

struct Router {
  const config::PermissionSet& permissions;
  const Facilities& facilities;
  app_state::AppHandle app;
};

void route_call(const Router& router, platform::CommandCall call);

// The rejection for a facility command the permission set does not grant.
std::string not_allowed_text(std::string_view command, std::string_view window_label);

}  // namespace quillmar::shell
