#pragma once

// The user's well-known folders, by role. Each platform maps the roles onto
// its own conventions (on Linux: the XDG base directories).

#include <filesystem>
#include <memory>
#include <optional>

namespace quillmar::platform {

enum class KnownFolder {
  kRoamingAppData,  // per-user application data that would follow the user
  kLocalAppData,    // per-user data that stays on this machine
  kProfile,         // the user's home folder
  kDocuments,       // where the user keeps documents, when the desktop names one
};

class KnownFolders {
 public:
  virtual ~KnownFolders() = default;
  // The folder, or nothing when it cannot be resolved. Nothing is created.
  virtual std::optional<std::filesystem::path> resolve(KnownFolder folder) const = 0;
};

// This platform's known folders, read from the process environment.
std::shared_ptr<const KnownFolders> make_known_folders();

}  // namespace quillmar::platform
