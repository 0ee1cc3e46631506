/*
 * Decides for each page call whether to refuse it, hand it to the command dispatcher or run it as
 * a shell facility. It answers through the call's responder whenever neither the dispatcher nor a
 * facility does.
 */
#include "src/shell/command_router.h"

#include "src/commands/arguments.h"
#include "src/commands/handle_invoke.h"

namespace quillmar::shell {

std::string not_allowed_text(std::string_view command, std::string_view window_label) {
  return "command `" + std::string(command) + "` is not allowed for window `" +
         std::string(window_label) + "`";
}

void route_call(const Router& router, platform::CommandCall call) {
  // A page the program did not serve itself (one the view was navigated to)
  // is granted nothing, the program's own commands included.
  if (!call.local_origin) {
    // The refusal uses the same text as an unpermitted command.
    call.responder->reject(not_allowed_text(call.command, call.window_label));
    return;
  }
  switch (router.permissions.check(call.command, call.window_label, config::Origin::kLocal)) {
    case config::Access::kOwnCommand: {
      commands::Invocation invocation{std::move(call.command), std::move(call.body), router.app,
                                      std::move(call.responder)};
      // The fields were moved into `invocation`, so the reply goes through its responder.
      if (!commands::handle_invoke(invocation)) {
        invocation.responder->reject(commands::not_found_text(invocation.command));
      }
      return;
    }
    case config::Access::kAllowed: {
      // "plugin:<plugin>|<command>"
      const std::string_view key = call.command;
      // Without ':', find gives npos and npos + 1 wraps to 0, so `rest` is the whole key.
      const std::string_view rest = key.substr(key.find(':') + 1);
      const auto bar = rest.find('|');
      const std::string_view plugin = rest.substr(0, bar);
      // No '|' gives an empty command.
      const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
      if (!run_facility(router.facilities, plugin, command, call)) {
        call.responder->reject(commands::not_found_text(call.command));
      }
      return;
    }
    case config::Access::kRefused:
      call.responder->reject(not_allowed_text(call.command, call.window_label));
      return;
  }
}

}  // namespace quillmar::shell
