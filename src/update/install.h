#pragma once

// Installing a release on Linux, where the program is one self-contained
// executable: the new executable is taken out of the verified archive,
// written beside the running one on the same file system, synced, and
// renamed over the old path in one step. A crash at any moment leaves the
// old program or the new one, never a torn file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace quillmar::update {

// The executable's name inside a release archive.
inline constexpr std::string_view kProgramName = "quillmar";

// Why the program at `program` must not replace itself (it belongs to the
// system's package manager), or nothing.
std::optional<std::string> system_package_refusal(const std::filesystem::path& program);

// Replaces `program` with the executable inside `archive` (a gzip-compressed
// tar archive). On failure the old program is left as it was.
Result<Unit, std::string> install_program(std::span<const std::uint8_t> archive,
                                          const std::filesystem::path& program);

}  // namespace quillmar::update
