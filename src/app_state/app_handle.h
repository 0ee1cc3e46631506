#pragma once

// What the start-up hook and the command dispatcher get from the shell: the
// registry of shared state and the shell's services. Both are plain
// functions; everything they share lives behind this handle. Copies share
// the same registry and services, so a task on another thread may keep one.

#include <memory>
#include <string>

#include "src/app_state/state_registry.h"
#include "src/platform/blocking_pool.h"
#include "src/platform/known_folders.h"
#include "src/platform/main_thread.h"

namespace quillmar::app_state {

struct AppHandle {
  std::string identifier;  // names the data folder
  std::shared_ptr<StateRegistry> state;
  std::shared_ptr<const platform::KnownFolders> folders;
  std::shared_ptr<platform::BlockingPool> pool;
  std::shared_ptr<platform::MainThread> main_thread;
};

}  // namespace quillmar::app_state
