#pragma once

// Starts a fresh copy of the running program with the same arguments.

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace quillmar::platform {

// The running program's file, resolved once at start. It must be read before
// an update renames a new file over it: from then on the process's own
// executable link names a deleted file, while this path names the new one.
Result<std::filesystem::path, std::string> running_program_path();

// Starts `program` with `arguments` (the first, the program's own name, is
// replaced by `program`).
Result<Unit, std::string> start_new_copy(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments);

}  // namespace quillmar::platform
