#include "src/platform/linux/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace quillmar::platform {
namespace {

// Where the handler writes; -1 while no EndSignals lives.
std::atomic<int> g_write_end{-1};

// A signal handler: only async-signal-safe calls, and errno left as found.
// A full pipe drops the byte, which is harmless: one noted end is enough.
void note(int signal) {
  const int saved = errno;
  const int fd = g_write_end.load();
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
  }
  errno = saved;
}

}  // namespace

Result<std::unique_ptr<EndSignals>, std::string> EndSignals::catch_them() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Err(std::string("no pipe for the end signals: ") + std::strerror(errno));
  }
  std::unique_ptr<EndSignals> caught(new EndSignals(ends[0], ends[1]));
  g_write_end.store(ends[1]);
  struct sigaction action {};
  action.sa_handler = note;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    struct sigaction& previous = caught->previous_[i];
    sigaction(kEndSignals[i], nullptr, &previous);
    // One ignored from the start was ignored on purpose: `nohup` for a closed
    // terminal, a shell for Ctrl-C and Ctrl-\ in its background jobs. It stays so.
    const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
    if (!ignored) sigaction(kEndSignals[i], &action, nullptr);
  }
  return caught;
}

EndSignals::~EndSignals() {
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    sigaction(kEndSignals[i], &previous_[i], nullptr);
  }
  g_write_end.store(-1);
  ::close(write_end_);
  ::close(read_end_);
}

int EndSignals::take() {
  unsigned char number = 0;
  ssize_t got = 0;
  do {
    got = ::read(read_end_, &number, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? number : 0;
}

}  // namespace quillmar::platform
