#pragma once

// Hands work to the thread that runs the window's event loop. Everything
// that touches the window, the web view or a pending reply runs there.

#include <functional>

namespace quillmar::platform {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Queues `work` to run on the main thread; callable from any thread.
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace quillmar::platform
