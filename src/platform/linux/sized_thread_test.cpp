#include "src/platform/sized_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

namespace quillmar::platform {
namespace {

constexpr std::size_t kEightMiB = 8 * 1024 * 1024;

// The stack size and name of the thread that runs the body.
struct Seen {
  std::size_t stack = 0;
  char name[16] = {};
  std::thread::id thread;
};

Seen run_and_look(std::size_t stack_bytes, const char* name) {
  Seen seen;
  auto ran = run_on_thread_with_stack(stack_bytes, name, [&] {
    pthread_attr_t attributes;
    EXPECT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    EXPECT_EQ(pthread_attr_getstacksize(&attributes, &seen.stack), 0);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), seen.name, sizeof seen.name);
    seen.thread = std::this_thread::get_id();
  });
  EXPECT_TRUE(ran.ok());
  return seen;
}

TEST(SizedThread, RunsTheBodyOnItsOwnThreadWithTheStackAskedFor) {
  const Seen seen = run_and_look(kEightMiB, "app-context");
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(seen.stack, kEightMiB);
  EXPECT_STREQ(seen.name, "app-context");
  // The platform's default is often 8 MiB as well; another size shows that
  // the size asked for is the one the thread gets.
  EXPECT_EQ(run_and_look(3 * kEightMiB, "bigger").stack, 3 * kEightMiB);
}

TEST(SizedThread, AThreadThatCannotBeCreatedIsReportedWithTheSystemsError) {
  bool ran = false;
  // Below the system's least stack size: no thread is made.
  auto started = run_on_thread_with_stack(1, "too-small", [&] { ran = true; });
  ASSERT_FALSE(started.ok());
  EXPECT_FALSE(ran);
  EXPECT_NE(started.error().find("(os error 22)"), std::string::npos) << started.error();
}

}  // namespace
}  // namespace quillmar::platform
