#pragma once

// The program's start: builds the application context on a thread of its
// own, builds the shell, and runs its event loop until the window closes.

#include <chrono>
#include <optional>
#include <string>

namespace quillmar::shell {

// Test builds only (never the shipped program): another version, and an
// update server and signing key of the test's own, with plain HTTP allowed
// to the loopback address.
struct TestUpdateSetup {
  std::string version;
  std::string endpoint_template;
  std::string pubkey;
  // A shorter download deadline, so that a test sees it pass.
  std::optional<std::chrono::milliseconds> download_deadline = std::nullopt;
};

// Returns the process's exit code: 0 when the window was closed, 101 when
// start-up failed (with a text on the standard error stream).
int run(int argc, char** argv, const std::optional<TestUpdateSetup>& test_setup = std::nullopt);

}  // namespace quillmar::shell
