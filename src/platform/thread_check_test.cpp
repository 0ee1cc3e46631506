/*
 * Checks that a ThreadCheck passes on its own thread and, in debug builds, kills the process when
 * used from another.
 */
#include "src/platform/thread_check.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillmar::platform {
namespace {

TEST(ThreadCheck, PassesOnTheThreadItWasMadeOn) {
  const ThreadCheck check;
  check.assert_on_own_thread();
}

TEST(ThreadCheckDeathTest, StopsADebugBuildAtAUseFromAnotherThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds check nothing";
#else
  // Threadsafe style re-executes the binary, as the dying code runs on a new thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ThreadCheck check;
  EXPECT_DEATH(std::thread([&check] { check.assert_on_own_thread(); }).join(),
               "used off the thread it belongs to");
#endif
}

}  // namespace
}  // namespace quillmar::platform
