/*
 * Runs `body` on a new named pthread with the requested stack size and blocks until it finishes,
 * so the call acts like a direct call with a larger stack.
 */
#include "src/platform/sized_thread.h"

#include <pthread.h>

#include <cstring>

namespace quillmar::platform {

namespace {

struct ThreadJob {
  const char* name;
  const std::function<void()>* body;
};

void* thread_main(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  // Linux allows only 15 characters here. A longer name makes this call fail, its result is
  // ignored, and the thread keeps its default name.
  pthread_setname_np(pthread_self(), job->name);
  (*job->body)();
  return nullptr;
}

std::string os_error(int code) {
  // For example, code 22 gives "Invalid argument (os error 22)".
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Result<Unit, std::string> run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                                   const std::function<void()>& body) {
  pthread_attr_t attributes;
  if (int code = pthread_attr_init(&attributes); code != 0) return Err(os_error(code));
  // A size that pthreads rejects, such as one below its minimum, skips thread creation and is
  // reported below.
  int code = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  // `job` and `body` live in this frame, which outlasts the thread because the thread is joined
  // before returning.
  ThreadJob job{name, &body};
  if (code == 0) code = pthread_create(&thread, &attributes, thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (code != 0) return Err(os_error(code));
  pthread_join(thread, nullptr);
  return Unit{};
}

}  // namespace quillmar::platform
