/*
 * Maps command names to their functions through a fixed table, runs the first entry whose name
 * matches exactly, and reports whether any entry matched.
 */
#include "src/commands/handle_invoke.h"

#include <array>
#include <string_view>
#include <utility>

#include "src/commands/art_commands.h"
#include "src/commands/event_commands.h"

namespace quillmar::commands {

namespace {

using Command = void (*)(Invocation&);

// The array's size must equal the number of entries.
constexpr std::array<std::pair<std::string_view, Command>, 8> kCommands = {{
    {"quil_store_path", quil_store_path},
    {"quil_work_ids", quil_work_ids},
    {"quil_events_load", quil_events_load},
    {"quil_events_load_context", quil_events_load_context},
    {"quil_events_append", quil_events_append},
    {"quil_art_read", quil_art_read},
    {"quil_art_generate", quil_art_generate},
    {"quil_art_available", quil_art_available},
}};

}  // namespace

bool handle_invoke(Invocation& call) {
  for (const auto& [name, command] : kCommands) {
    if (call.command == name) {  // exact bytes: no case folding, trimming or prefixes
      command(call);
      return true;
    }
  }
  // The responder is left unused for the caller.
  return false;
}

}  // namespace quillmar::commands
