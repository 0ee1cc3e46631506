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

// Sets what a signal does for the scope, as a parent may have left it.
class Disposition {
 public:
  Disposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction wanted {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    sigaction(signal, &wanted, &previous_);
  }
  ~Disposition() { sigaction(signal_, &previous_, nullptr); }
  Disposition(const Disposition&) = delete;
  Disposition& operator=(const Disposition&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

// The signals by which a person or the system asks the program to end: a
// service manager or `kill`, Ctrl-C, a closed terminal, Ctrl-\.
TEST(EndSignals, EachIsNotedInsteadOfEndingTheProcessThenRestored) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    const Disposition usual(signal, SIG_DFL);
    {
      auto caught = EndSignals::catch_them();
      ASSERT_TRUE(caught.ok()) << caught.error();
      EndSignals& signals = **caught;
      // Else raising it would end the test's process.
      ASSERT_NE(handler_of(signal), SIG_DFL) << "the signal is not caught";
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
    EXPECT_EQ(handler_of(signal), SIG_DFL);
  }
}

// Ignored by whoever started the program (`nohup`, a shell's background job),
// a signal stays ignored: the program outlives its terminal as asked.
TEST(EndSignals, OneIgnoredFromTheStartStaysIgnored) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    const Disposition ignored(signal, SIG_IGN);
    auto caught = EndSignals::catch_them();
    ASSERT_TRUE(caught.ok()) << caught.error();
    EXPECT_EQ(handler_of(signal), SIG_IGN);
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_EQ((*caught)->take(), 0);
  }
}

}  // namespace
}  // namespace quillmar::platform
