#pragma once

// Reading back art stored by an earlier run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "art/file_bytes.h"

namespace quillmar::art {

// The largest image taken as art, in bytes. The agent's image tool draws at
// most 1536×1024 pixels, under 7 MiB even as an uncompressed PNG, so this
// leaves room for larger drawings while keeping out runaway files: an image is
// read whole, hashed and sent to the page as a data URL a third larger again.
inline constexpr std::uint64_t kMaxArtBytes = std::uint64_t{32} << 20;

// Whether `name` can name stored art: exactly 64 hexadecimal digits (either
// case). Anything else could reach outside the art folder once made a path.
bool is_art_name(std::string_view name);

// Where the art named `sha256` lives inside `art_dir`. The name is not
// checked here; callers taking names from outside check is_art_name first.
std::filesystem::path art_file_path(const std::filesystem::path& art_dir, std::string_view sha256);

// The bytes of the art named `sha256`. A text that is not an art name gives
// nothing without touching the disk; so does any read failure, anything but a
// regular file in its place (a pipe there would read as an empty image, or
// stall the caller), and a file larger than kMaxArtBytes (stored by an older
// version), which is not read.
std::optional<std::string> read_art(const std::filesystem::path& art_dir, std::string_view sha256);

}  // namespace quillmar::art
