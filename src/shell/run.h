#pragma once

// The program's start: builds the application context on a thread of its
// own, builds the shell, and runs its event loop until the window closes.

namespace quillmar::shell {

// Returns the process's exit code: 0 when the window was closed, 101 when
// start-up failed (with a text on the standard error stream).
int run(int argc, char** argv);

}  // namespace quillmar::shell
