#pragma once

// Known folders on Linux, after the XDG base directory rules:
//   roaming app data -> $XDG_DATA_HOME  (default ~/.local/share)
//   local app data   -> $XDG_STATE_HOME (default ~/.local/state)
//   profile          -> $HOME
//   documents        -> XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
//                       (default ~/.config/user-dirs.dirs)

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/platform/known_folders.h"

namespace quillmar::platform {

// The folder named `name` (for example "XDG_DOCUMENTS_DIR") in the text of a
// user-dirs.dirs file: a line `NAME="$HOME/Folder"` or `NAME="/abs/path"`.
// Nothing when the name is missing or its value is neither of those forms.
std::optional<std::filesystem::path> parse_user_dir(std::string_view text, std::string_view name,
                                                    const std::filesystem::path& home);

class XdgKnownFolders final : public KnownFolders {
 public:
  // Reads a variable of the environment; nothing when it is not set.
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  // Reads a whole file; nothing when it cannot be read.
  using FileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

  XdgKnownFolders();  // the process environment and the file system
  explicit XdgKnownFolders(Environment environment, FileReader read_file = nullptr);

  std::optional<std::filesystem::path> resolve(KnownFolder folder) const override;

 private:
  std::optional<std::filesystem::path> home() const;
  std::optional<std::filesystem::path> base_dir(const char* variable, const char* fallback) const;
  std::optional<std::filesystem::path> user_dir(std::string_view name) const;
  Environment environment_;
  FileReader read_file_;
};

}  // namespace quillmar::platform
