#pragma once

// A pool of threads for work that blocks for a long time (an outside program
// running, a folder walk), so that it never holds up the main thread.

#include <functional>

namespace quillmar::platform {

class BlockingPool {
 public:
  virtual ~BlockingPool() = default;
  // Runs `work` on a thread of the pool. It may wait for a free thread when
  // the pool is at its limit.
  virtual void spawn(std::function<void()> work) = 0;
};

}  // namespace quillmar::platform
