#pragma once

// Folders that hold the user's unpublished work are kept to their owner.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace quillmar {

// Creates `folder` with all missing parents and leaves the folder itself open
// to its owner alone (the parents keep the usual mode). A folder that already
// exists and belongs to this user is narrowed the same way.
inline std::error_code create_owner_only_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || status.st_uid != ::geteuid()) return {};
  if ((status.st_mode & 0077) == 0) return {};
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  return error;
}

}  // namespace quillmar
