#pragma once

#include "src/platform/main_thread.h"

namespace quillmar::platform {

// Queues work on the default GLib main context, which the window's event
// loop runs.
class GlibMainThread final : public MainThread {
 public:
  void post(std::function<void()> work) override;
};

}  // namespace quillmar::platform
