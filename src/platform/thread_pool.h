#pragma once

// A blocking pool on plain threads. Threads are started on demand up to a
// limit and then reused; a task waits in the queue while every thread is
// busy. The threads are detached: a task still running when the program
// ends (an agent run, say) is neither waited for nor stopped.

#include <cstddef>
#include <memory>

#include "src/platform/blocking_pool.h"

namespace quillmar::platform {

class ThreadPool final : public BlockingPool {
 public:
  explicit ThreadPool(std::size_t max_threads);
  ~ThreadPool() override;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void spawn(std::function<void()> work) override;

 private:
  struct Shared;
  static void work_loop(const std::shared_ptr<Shared>& shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace quillmar::platform
