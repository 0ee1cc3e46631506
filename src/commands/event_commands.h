#pragma once

// The commands on the event log. Each runs on the main thread, takes
// its arguments in order and answers once; store errors are rejected as
// their JSON object, every other failure as a text.

#include "src/commands/invocation.h"

namespace quillmar::commands {

void quil_store_path(Invocation& call);
void quil_work_ids(Invocation& call);
void quil_events_load(Invocation& call);
void quil_events_load_context(Invocation& call);
void quil_events_append(Invocation& call);

}  // namespace quillmar::commands
