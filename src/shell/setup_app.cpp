#include "src/shell/setup_app.h"

#include <filesystem>
#include <system_error>

#include "base/owner_only.h"
#include "src/app_state/shared_state.h"
#include "store/event_store.h"

namespace quillmar::shell {

namespace {

// The system's message followed by its error number.
std::string system_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

// The data folder and the art folder hold the user's unpublished work.
Result<Unit, std::string> create_folder(const std::filesystem::path& folder) {
  if (const auto error = create_owner_only_folder(folder)) return Err(system_error_text(error));
  return Unit{};
}

}  // namespace

Result<Unit, std::string> setup_app(const app_state::AppHandle& app) {
  using platform::KnownFolder;

  const auto roaming = app.folders->resolve(KnownFolder::kRoamingAppData);
  if (!roaming) return Err(std::string("unknown path: the user's data folder cannot be resolved"));
  const std::filesystem::path data_dir = *roaming / app.identifier;
  if (auto created = create_folder(data_dir); !created) return created;

  const std::filesystem::path store_path = data_dir / "events.sqlite3";
  auto store = store::open_store(store_path);
  if (!store) return Err(store::display_text(store.error()));
  app.state->manage(std::make_shared<store::EventStore>(std::move(store).value()));
  app.state->manage(app_state::StorePath{store_path});

  const std::filesystem::path art_dir = data_dir / "art";
  if (auto created = create_folder(art_dir); !created) return created;

  // The agent's own setting for its home folder is deliberately not
  // consulted: the program always looks in the same place.
  const auto profile = app.folders->resolve(KnownFolder::kProfile);
  const std::filesystem::path codex_home = profile ? *profile / ".codex" : data_dir / "codex";
  app.state->manage(
      app_state::ArtPaths{art_dir, codex_home / "sessions", codex_home / "quillmar-work"});
  return Unit{};
}

}  // namespace quillmar::shell
