#pragma once

// The shell's own facilities that the page reaches as
// "plugin:<plugin>|<command>": application information, restart, resources
// and the updater. Which of them the page may call is the permission set's
// decision; this only runs a call that was allowed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "src/platform/command_bridge.h"
#include "src/shell/updater_facility.h"

namespace quillmar::shell {

struct Facilities {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string shell_version;
  // Starts the program anew and ends this process; called on the main thread
  // after the page's call has been answered.
  std::function<void()> restart;
  // Nothing in a program built without an updater.
  std::shared_ptr<UpdaterFacility> updater;
};

// The text the page gets while no updater is built into the program.
inline constexpr std::string_view kUpdaterUnavailable = "the updater is not available";

// Runs `command` of facility `plugin` and answers the call; false (without
// answering) when no facility of this shell has that command.
bool run_facility(const Facilities& facilities, std::string_view plugin, std::string_view command,
                  platform::CommandCall& call);

}  // namespace quillmar::shell
