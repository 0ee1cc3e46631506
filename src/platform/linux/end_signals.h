#pragma once

// The signals that ask the program to end: SIGTERM (a service manager or
// `kill`), SIGINT (Ctrl-C), SIGHUP (its terminal was closed) and SIGQUIT
// (Ctrl-\). Caught, each ends the program the way closing its window does,
// so that what the program does at its end (ending the agents it started) is
// done then too, instead of the process dying of the signal.

#include <csignal>
#include <iterator>
#include <memory>
#include <string>

#include "base/result.h"

namespace quillmar::platform {

inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// While it lives, every one of kEndSignals is caught and only noted: a
// handler writes the signal's number to a pipe, which an event loop watches.
// A signal that was ignored when it began stays ignored. Its end restores
// what each signal did before. One at a time.
class EndSignals {
 public:
  static Result<std::unique_ptr<EndSignals>, std::string> catch_them();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Readable once a signal has arrived; never blocks when read.
  int fd() const { return read_end_; }

  // The signal that arrived first of those not yet taken, or 0 when none.
  int take();

 private:
  EndSignals(int read_end, int write_end) : read_end_(read_end), write_end_(write_end) {}

  int read_end_;
  int write_end_;
  struct sigaction previous_[std::size(kEndSignals)] = {};
};

}  // namespace quillmar::platform
