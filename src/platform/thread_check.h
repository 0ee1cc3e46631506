#pragma once

// Holds code that must stay on one thread to it: remembers the thread it was
// made on, and in debug builds stops the program at the first use from any
// other. Used for what the window's main thread alone may touch (a pending
// reply, the asset scheme, the page's script runner). Release builds check
// nothing.

#include <cassert>
#include <thread>

namespace quillmar::platform {

class ThreadCheck {
 public:
  void assert_on_own_thread() const {
    assert(owner_ == std::this_thread::get_id() && "used off the thread it belongs to");
  }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace quillmar::platform
