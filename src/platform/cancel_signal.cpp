/*
 * Records a single cancellation under a mutex and runs the registered stop callback when `cancel`
 * comes, or at once when `on_cancel` registers after it.
 */
#include "src/platform/http_client.h"

namespace quillmar::platform {

void CancelSignal::cancel() {
  std::function<void()> stop;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    stop = stop_;
  }
  // Called after the lock is released, so the callback never runs while mutex_ is held.
  if (stop) stop();
}

bool CancelSignal::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void CancelSignal::on_cancel(std::function<void()> stop) {
  bool now = false;
  {
    std::lock_guard lock(mutex_);
    stop_ = stop;
    now = cancelled_;
  }
  if (now && stop) stop();
}

void CancelSignal::clear() {
  std::lock_guard lock(mutex_);
  stop_ = nullptr;
}

}  // namespace quillmar::platform
