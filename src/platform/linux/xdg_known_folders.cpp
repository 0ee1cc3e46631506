#include "src/platform/linux/xdg_known_folders.h"

#include <cstdlib>

namespace quillmar::platform {

namespace {

std::optional<std::string> process_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The base-directory rules ignore empty and relative values.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

XdgKnownFolders::XdgKnownFolders() : environment_(process_variable) {}

XdgKnownFolders::XdgKnownFolders(Environment environment) : environment_(std::move(environment)) {}

std::optional<std::filesystem::path> XdgKnownFolders::home() const {
  return absolute(environment_("HOME"));
}

std::optional<std::filesystem::path> XdgKnownFolders::base_dir(const char* variable,
                                                               const char* fallback) const {
  if (auto set = absolute(environment_(variable))) return set;
  if (auto profile = home()) return *profile / fallback;
  return std::nullopt;
}

std::optional<std::filesystem::path> XdgKnownFolders::resolve(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::kRoamingAppData:
      return base_dir("XDG_DATA_HOME", ".local/share");
    case KnownFolder::kLocalAppData:
      return base_dir("XDG_STATE_HOME", ".local/state");
    case KnownFolder::kProfile:
      return home();
  }
  return std::nullopt;
}

std::shared_ptr<const KnownFolders> make_known_folders() {
  return std::make_shared<XdgKnownFolders>();
}

}  // namespace quillmar::platform
