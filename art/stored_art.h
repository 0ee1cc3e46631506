#pragma once

// Reading back art stored by an earlier run.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::art {

// Whether `name` can name stored art: exactly 64 hexadecimal digits (either
// case). Anything else could reach outside the art folder once made a path.
bool is_art_name(std::string_view name);

// Where the art named `sha256` lives inside `art_dir`. The name is not
// checked here; callers taking names from outside check is_art_name first.
std::filesystem::path art_file_path(const std::filesystem::path& art_dir, std::string_view sha256);

// The bytes of the art named `sha256`. A text that is not an art name gives
// nothing without touching the disk; so does any read failure.
std::optional<std::string> read_art(const std::filesystem::path& art_dir, std::string_view sha256);

}  // namespace quillmar::art
