#include "src/platform/linux/end_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>

namespace quillmar::platform {
namespace {

bool readable_within(int fd, int milliseconds) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, milliseconds) == 1 && (watched.revents & POLLIN) != 0;
}

void (*handler_of(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// The signals by which a person or the system asks the program to end: a
// service manager or `kill`, Ctrl-C, a closed terminal, Ctrl-\.
TEST(EndSignals, EachIsNotedInsteadOfEndingTheProcessThenRestored) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    // What the test runner had set stays the same afterwards.
    const auto before = handler_of(signal);
    {
      auto caught = EndSignals::catch_them();
      ASSERT_TRUE(caught.ok()) << caught.error();
      EndSignals& signals = **caught;
      // Else raising it would end the test's process.
      ASSERT_NE(handler_of(signal), before) << "the signal is not caught";
      EXPECT_EQ(signals.take(), 0);
      // Twice: a second request before the first is taken is no harm.
      ASSERT_EQ(::raise(signal), 0);
      ASSERT_EQ(::raise(signal), 0);
      // Bound for a loaded machine; a signal raised to itself is delivered at once.
      ASSERT_TRUE(readable_within(signals.fd(), 10'000)) << "the signal was not noted";
      EXPECT_EQ(signals.take(), signal);
      EXPECT_EQ(signals.take(), signal);
      EXPECT_EQ(signals.take(), 0);
    }
    EXPECT_EQ(handler_of(signal), before);
  }
}

}  // namespace
}  // namespace quillmar::platform
