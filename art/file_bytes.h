#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillmar::art {

// The whole file as it stands (links followed), or nothing when it cannot be
// opened or read. Opened without blocking so that a pipe or device named like a
// regular file cannot stall the caller.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace quillmar::art
