#include "art/stored_art.h"

#include <algorithm>

namespace quillmar::art {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_art_name(std::string_view name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), is_hex_digit);
}

std::filesystem::path art_file_path(const std::filesystem::path& art_dir, std::string_view sha256) {
  return art_dir / (std::string(sha256) + ".png");
}

std::optional<std::string> read_art(const std::filesystem::path& art_dir, std::string_view sha256) {
  // Checked before anything touches the disk, so no other path can be named.
  if (!is_art_name(sha256)) return std::nullopt;
  auto bytes = read_whole_file(art_file_path(art_dir, sha256), kMaxArtBytes);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace quillmar::art
