/*
 * Resolves known folders on Linux from environment variables and a user-dirs.dirs file, both read
 * through functions given to the constructor so tests can supply their own. `resolve` picks a rule
 * per folder. `base_dir` prefers an absolute variable and otherwise falls back under the home
 * folder. `user_dir` finds the config folder the same way, reads its user-dirs.dirs and hands the
 * text to `parse_user_dir`. A missing, empty or relative HOME leaves the profile, every fallback
 * and the documents folder unresolved.
 */
#include "src/platform/linux/xdg_known_folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillmar::platform {

namespace {

std::optional<std::string> process_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Moving out of the stream returns its text without copying it.
  return std::move(text).str();
}

// Carriage returns are stripped only from the end, so lines ending in CRLF parse like LF lines.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The base-directory rules ignore empty and relative values.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::filesystem::path> parse_user_dir(std::string_view text, std::string_view name,
                                                    const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // A last line with no newline is taken whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // This is only a prefix test; "XDG_DOCUMENTS_DIRS" passes it and is rejected at the '=' check,
    // because "S" is left in front.
    if (!line.starts_with(name)) continue;
    line = trimmed(line.substr(name.size()));
    if (!line.starts_with('=')) continue;
    line = trimmed(line.substr(1));
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    std::string value;
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
      // A backslash makes the next character literal unless that character is the closing quote,
      // so `My \"Docs\"` reads as `My "Docs"`.
      if (line[i] == '\\' && i + 2 < line.size()) ++i;  // an escaped character stands as itself
      value += line[i];
    }
    // The later line wins, as when the file is read by a shell.
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      // Dropping "$HOME" and then the leading slash gives the part below home; a bare "$HOME"
      // leaves it empty and yields home itself.
      const std::filesystem::path below = std::filesystem::path(value.substr(5)).relative_path();
      found = below.empty() ? home : home / below;
    } else if (value.starts_with('/')) {
      found = std::filesystem::path(value);
    } else {
      // A matching line whose value has neither form clears any earlier match.
      found = std::nullopt;
    }
  }
  // Normalising resolves "..": "$HOME/../../etc" with home "/home/u" becomes "/etc". A trailing
  // slash, as in "/srv/docs/", is kept.
  if (found) *found = found->lexically_normal();
  return found;
}

XdgKnownFolders::XdgKnownFolders() : environment_(process_variable), read_file_(read_whole_file) {}

XdgKnownFolders::XdgKnownFolders(Environment environment, FileReader read_file)
    : environment_(std::move(environment)), read_file_(std::move(read_file)) {
  // A null reader is replaced by one that reads nothing, so the documents folder then never
  // resolves.
  if (!read_file_) read_file_ = [](const std::filesystem::path&) { return std::nullopt; };
}

std::optional<std::filesystem::path> XdgKnownFolders::home() const {
  return absolute(environment_("HOME"));
}

std::optional<std::filesystem::path> XdgKnownFolders::base_dir(const char* variable,
                                                               const char* fallback) const {
  // An absolute variable wins even when HOME is unusable.
  if (auto set = absolute(environment_(variable))) return set;
  if (auto profile = home()) return *profile / fallback;
  return std::nullopt;
}

std::optional<std::filesystem::path> XdgKnownFolders::user_dir(std::string_view name) const {
  const auto profile = home();
  const auto config = base_dir("XDG_CONFIG_HOME", ".config");
  // The config folder can itself come from HOME, but HOME is still required to expand "$HOME"
  // values.
  if (!profile || !config) return std::nullopt;
  const auto text = read_file_(*config / "user-dirs.dirs");
  if (!text) return std::nullopt;
  return parse_user_dir(*text, name, *profile);
}

std::optional<std::filesystem::path> XdgKnownFolders::resolve(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::kRoamingAppData:
      return base_dir("XDG_DATA_HOME", ".local/share");
    case KnownFolder::kLocalAppData:
      return base_dir("XDG_STATE_HOME", ".local/state");
    case KnownFolder::kProfile:
      return home();
    case KnownFolder::kDocuments:
      return user_dir("XDG_DOCUMENTS_DIR");
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

std::shared_ptr<const KnownFolders> make_known_folders() {
  return std::make_shared<XdgKnownFolders>();
}

}  // namespace quillmar::platform
