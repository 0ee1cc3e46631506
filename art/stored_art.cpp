#include "art/stored_art.h"

#include <algorithm>

#include "art/file_bytes.h"

namespace quillmar::art {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<std::string> read_art(const std::filesystem::path& art_dir, std::string_view sha256) {
  // Checked before anything touches the disk, so no other path can be named.
  if (sha256.size() != 64 || !std::all_of(sha256.begin(), sha256.end(), is_hex_digit)) {
    return std::nullopt;
  }
  return read_whole_file(art_dir / (std::string(sha256) + ".png"));
}

}  // namespace quillmar::art
