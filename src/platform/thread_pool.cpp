/*
 * A capped pool of detached threads fed from one locked queue. spawn queues the task and either
 * starts a thread or wakes an idle one. Each thread loops taking tasks until the pool is closing
 * and the queue is empty, so tasks queued before destruction still run.
 */
#include "src/platform/thread_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillmar::platform {

// Shared between the pool and its threads, so that detached threads never
// outlive what they use.
struct ThreadPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t max_threads = 1;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool closing = false;
};

ThreadPool::ThreadPool(std::size_t max_threads) : shared_(std::make_shared<Shared>()) {
  shared_->max_threads = max_threads == 0 ? 1 : max_threads;
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
  }
  shared_->wake.notify_all();
}

void ThreadPool::spawn(std::function<void()> work) {
  bool start_thread = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(work));
    // A new thread is started only when queued tasks outnumber idle threads; it is counted now so
    // later spawns see it before it runs.
    if (shared_->idle < shared_->queue.size() && shared_->threads < shared_->max_threads) {
      ++shared_->threads;
      start_thread = true;
    }
  }
  if (start_thread) {
    // The thread holds its own shared_ptr, keeping Shared alive after the pool is gone.
    std::thread([shared = shared_] { work_loop(shared); }).detach();
  } else {
    shared_->wake.notify_one();
  }
}

void ThreadPool::work_loop(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    ++shared->idle;
    shared->wake.wait(lock, [&] { return shared->closing || !shared->queue.empty(); });
    --shared->idle;
    if (shared->queue.empty()) break;  // closing, nothing left to run
    auto work = std::move(shared->queue.front());
    shared->queue.pop_front();
    lock.unlock();
    work();
    work = nullptr;  // release what the task captured before taking the lock
    lock.lock();
  }
  --shared->threads;
}

}  // namespace quillmar::platform
