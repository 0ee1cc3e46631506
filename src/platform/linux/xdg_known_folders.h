#pragma once

// Known folders on Linux, after the XDG base directory rules:
//   roaming app data -> $XDG_DATA_HOME  (default ~/.local/share)
//   local app data   -> $XDG_STATE_HOME (default ~/.local/state)
//   profile          -> $HOME

#include <functional>
#include <optional>
#include <string>

#include "src/platform/known_folders.h"

namespace quillmar::platform {

class XdgKnownFolders final : public KnownFolders {
 public:
  // Reads a variable of the environment; nothing when it is not set.
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  XdgKnownFolders();  // the process environment
  explicit XdgKnownFolders(Environment environment);

  std::optional<std::filesystem::path> resolve(KnownFolder folder) const override;

 private:
  std::optional<std::filesystem::path> home() const;
  std::optional<std::filesystem::path> base_dir(const char* variable, const char* fallback) const;
  Environment environment_;
};

}  // namespace quillmar::platform
