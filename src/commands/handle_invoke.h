#pragma once

// The program's command dispatcher: recognises the commands of the table
// `kCommands` in handle_invoke.cpp by exact name, takes their state and
// arguments in order, runs them and answers.

#include "src/commands/invocation.h"

namespace quillmar::commands {

// True when the name is in the command table; the call is then answered by
// the command (the art tasks answer later, on the main thread). False
// otherwise, without answering: the caller rejects it as not found.
bool handle_invoke(Invocation& call);

}  // namespace quillmar::commands
