#pragma once

// Runs a function on a new thread with a stack of a chosen size and waits
// for it to finish.

#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"

namespace quillmar::platform {

// Err carries the system's description when the thread cannot be created.
Result<Unit, std::string> run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                                   const std::function<void()>& body);

}  // namespace quillmar::platform
