#pragma once

// Reading back art stored by an earlier run.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::art {

// The bytes of art_dir/<sha256>.png. A text that is not exactly 64 hexadecimal
// digits (either case) gives nothing without touching the disk; so does any
// read failure.
std::optional<std::string> read_art(const std::filesystem::path& art_dir, std::string_view sha256);

}  // namespace quillmar::art
