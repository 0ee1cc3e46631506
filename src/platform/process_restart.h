#pragma once

// Starts a fresh copy of the running program with the same arguments.

#include <string>
#include <vector>

#include "base/result.h"

namespace quillmar::platform {

Result<Unit, std::string> start_new_copy(const std::vector<std::string>& arguments);

}  // namespace quillmar::platform
