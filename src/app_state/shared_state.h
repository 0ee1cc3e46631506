#pragma once

// The shared states the start-up hook registers and the commands read. The
// open event store itself is registered as store::EventStore.

#include <filesystem>

namespace quillmar::app_state {

// The full path of events.sqlite3.
struct StorePath {
  std::filesystem::path path;
};

// The folders of art generation, fixed at start-up.
struct ArtPaths {
  std::filesystem::path art_dir;       // stored art, one <sha256>.png per image
  std::filesystem::path sessions_dir;  // the agent's session logs (only read)
  std::filesystem::path work_dir;      // the agent's working folder
};

}  // namespace quillmar::app_state
