/*
 * Tests that the pool runs up to its limit of tasks at once and queues the rest; waits time out
 * after ten seconds, so a failure ends the test instead of hanging it.
 */
#include "src/platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace quillmar::platform {
namespace {

// Waits until `count` tasks have arrived, then lets them all go.
class Gate {
 public:
  // Counts this arrival, wakes the others, then blocks until `count` have arrived or the timeout
  // passes.
  void arrive_and_wait(int count) {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
  }
  bool wait_for(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
};

TEST(ThreadPool, RunsBlockingTasksSideBySide) {
  ThreadPool pool(4);
  auto gate = std::make_shared<Gate>();
  // Four tasks that each wait for all four: they finish only if they run at once.
  for (int i = 0; i < 4; ++i) pool.spawn([gate] { gate->arrive_and_wait(4); });
  EXPECT_TRUE(gate->wait_for(4));
}

TEST(ThreadPool, QueuesTasksBeyondItsLimit) {
  ThreadPool pool(2);
  std::atomic<int> running = 0, most = 0, done = 0;
  for (int i = 0; i < 8; ++i) {
    pool.spawn([&] {
      const int now = ++running;
      int seen = most.load();
      // Raises `most` to `now` if larger; the loop retries when another task changed it meanwhile.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      --running;
      ++done;
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (done < 8 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(done, 8);
  // Eight 20 ms tasks on two threads: never more than two ran at once.
  EXPECT_LE(most, 2);
}

}  // namespace
}  // namespace quillmar::platform
