#include "src/commands/art_commands.h"

#include <glib.h>

#include <exception>
#include <system_error>

#include "art/art_request.h"
#include "art/generate.h"
#include "art/probe.h"
#include "art/stored_art.h"
#include "base/glib_ptr.h"
#include "src/app_state/shared_state.h"
#include "src/commands/arguments.h"

namespace quillmar::commands {

namespace {

std::string base64(std::string_view bytes) {
  const GCharPtr encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return encoded.get();
}

// Runs `work` on the blocking pool; its answer reaches the page from the
// main thread. The responder travels with the answer, so it is used and
// released on the main thread only.
using Answer = std::function<void(platform::Responder&)>;

void run_on_pool(Invocation& call, std::function<Answer(Invocation&)> work) {
  auto task = std::make_shared<Invocation>(std::move(call));
  auto pool = task->app.pool;
  pool->spawn([task, work = std::move(work)] {
    Answer answer = work(*task);
    auto responder = std::shared_ptr<platform::Responder>(std::move(task->responder));
    task->app.main_thread->post([responder, answer = std::move(answer)] { answer(*responder); });
  });
}

Answer reject_with(std::string text) {
  return [text = std::move(text)](platform::Responder& responder) { responder.reject(text); };
}

Answer generate(Invocation& call) {
  Arguments args(call.command, call.body);
  auto paths = args.state<app_state::ArtPaths>(*call.app.state, "paths");
  if (!paths) return reject_with(paths.error());
  auto prompt = args.string("prompt");
  if (!prompt) return reject_with(prompt.error());
  auto mark = args.string("mark");
  if (!mark) return reject_with(mark.error());
  auto model = args.optional_string("model");
  if (!model) return reject_with(model.error());
  if (*model) {
    if (auto problem = art::model_name_problem(**model)) {
      return reject_with(invalid_value_text(call.command, "model", *problem));
    }
  }
  auto refs = args.string_list("refs");
  if (!refs) return reject_with(refs.error());

  const app_state::ArtPaths& folders = **paths;
  art::ArtRequest request{
      std::move(*prompt),   std::move(*mark), resolve_art_refs(folders.art_dir, *refs),
      folders.sessions_dir, folders.work_dir, folders.art_dir,
      std::move(*model)};
  try {
    auto outcome = art::generate_art(std::move(request));
    if (!outcome) return reject_with(outcome.error().message);
    return [text = art::outcome_json(*outcome)](platform::Responder& responder) {
      responder.resolve_text(text);
    };
  } catch (const std::exception& failure) {
    return reject_with(std::string("the art task failed: ") + failure.what());
  } catch (...) {
    return reject_with("the art task failed");
  }
}

Answer available(Invocation&) {
  bool ok = false;
  try {
    ok = art::art_available();
  } catch (...) {
    ok = false;  // a probe that fails counts as "not available"
  }
  return [ok](platform::Responder& responder) { responder.resolve(ok); };
}

}  // namespace

std::vector<std::filesystem::path> resolve_art_refs(const std::filesystem::path& art_dir,
                                                    const std::vector<std::string>& refs) {
  std::vector<std::filesystem::path> kept;
  for (const auto& name : refs) {
    if (!art::is_art_name(name)) continue;
    auto path = art::art_file_path(art_dir, name);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) continue;
    kept.push_back(std::move(path));
  }
  return kept;
}

void quil_art_read(Invocation& call) {
  Arguments args(call.command, call.body);
  auto paths = args.state<app_state::ArtPaths>(*call.app.state, "paths");
  if (!paths) return call.responder->reject(paths.error());
  auto sha256 = args.string("sha256");
  if (!sha256) return call.responder->reject(sha256.error());
  auto bytes = art::read_art((*paths)->art_dir, *sha256);
  // Art too large to be an image is not read: sending it would hold the main
  // thread and the page for as long as it takes. The page shows it as missing.
  if (!bytes) return call.responder->resolve(nullptr);
  call.responder->resolve("data:image/png;base64," + base64(*bytes));
}

void quil_art_generate(Invocation& call) { run_on_pool(call, generate); }

void quil_art_available(Invocation& call) { run_on_pool(call, available); }

}  // namespace quillmar::commands
