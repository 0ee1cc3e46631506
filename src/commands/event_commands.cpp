/*
 * Implements the five event-log commands. Each one builds an Arguments over the call's name and
 * body, takes its registered state first and then its arguments in order, and on the first failure
 * rejects with that step's error and returns. A command that gets through calls one store
 * function. It rejects store errors with store_error_to_json, and resolves either with the store's
 * own JSON text (loads, ids) or with a value (path, null after an append).
 */
#include "src/commands/event_commands.h"

#include "base/utf8.h"
#include "src/app_state/shared_state.h"
#include "src/commands/arguments.h"
#include "store/event_json.h"
#include "store/event_store.h"

namespace quillmar::commands {

namespace {

// Dumps the ids compactly (indent -1), without ASCII escaping, and replaces invalid UTF-8 with
// U+FFFD instead of throwing.
std::string ids_json(const std::vector<std::string>& ids) {
  return nlohmann::json(ids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename T>
void answer_store(Invocation& call, const Result<T, store::StoreError>& result,
                  std::string (*to_json)(const T&)) {
  // The store error becomes its JSON object, for example {"kind":"duplicate","ids":[...]}, instead
  // of a text.
  if (!result) return call.responder->reject(store::store_error_to_json(result.error()));
  call.responder->resolve_text(to_json(result.value()));
}

// Answers with the JSON text the store writes for a load, which reaches the
// page as it is, without being built into a value anywhere on the way.
template <typename Load>
void answer_json(Invocation& call, Load load) {
  // Filled by `load`; it is sent only when the load succeeded.
  std::string text;
  auto loaded = load(text);
  if (!loaded) return call.responder->reject(store::store_error_to_json(loaded.error()));
  call.responder->resolve_text(std::move(text));
}

}  // namespace

void quil_store_path(Invocation& call) {
  Arguments args(call.command, call.body);
  // The only step; this command reads no argument, so the body is never looked at.
  auto path = args.state<app_state::StorePath>(*call.app.state, "path");
  if (!path) return call.responder->reject(path.error());
  // Path bytes that are not UTF-8 become U+FFFD.
  call.responder->resolve(utf8_lossy((*path)->path.native()));
}

void quil_work_ids(Invocation& call) {
  Arguments args(call.command, call.body);
  auto store = args.state<store::EventStore>(*call.app.state, "store");
  if (!store) return call.responder->reject(store.error());
  answer_store(call, store::list_work_ids(**store), ids_json);
}

void quil_events_load(Invocation& call) {
  Arguments args(call.command, call.body);
  auto store = args.state<store::EventStore>(*call.app.state, "store");
  if (!store) return call.responder->reject(store.error());
  // Taken after the store, so a call missing both names the missing state first.
  auto work_id = args.string("workId");
  if (!work_id) return call.responder->reject(work_id.error());
  answer_json(call,
              [&](std::string& text) { return store::load_events_json(**store, *work_id, text); });
}

void quil_events_load_context(Invocation& call) {
  Arguments args(call.command, call.body);
  auto store = args.state<store::EventStore>(*call.app.state, "store");
  if (!store) return call.responder->reject(store.error());
  auto work_id = args.string("workId");
  if (!work_id) return call.responder->reject(work_id.error());
  // Taken after workId, so a call with neither key is rejected naming only workId.
  auto context = args.string("context");
  if (!context) return call.responder->reject(context.error());
  answer_json(call, [&](std::string& text) {
    return store::load_context_events_json(**store, *work_id, *context, text);
  });
}

void quil_events_append(Invocation& call) {
  Arguments args(call.command, call.body);
  auto store = args.state<store::EventStore>(*call.app.state, "store");
  if (!store) return call.responder->reject(store.error());
  auto events = args.events("events");
  if (!events) return call.responder->reject(events.error());
  // The whole batch goes to the store in one call. The tests show that a refused batch leaves
  // nothing stored and that an empty batch succeeds.
  auto appended = store::append_events(**store, *events);
  if (!appended) return call.responder->reject(store::store_error_to_json(appended.error()));
  // Resolves with JSON null on success, including for an empty batch.
  call.responder->resolve(nullptr);
}

}  // namespace quillmar::commands
