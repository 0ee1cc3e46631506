/*
 * Builds the fixed allow-list of shell facility commands and decides whether a call may go
 * through. resolve walks kGrants and turns each plugin name and command name into a
 * "plugin:<plugin>|<command>" key, tied to the local origin and a parsed "main" window pattern.
 * check then scans those entries for one whose key, origin and window all match the call. Window
 * patterns are validated by WindowPattern::parse and matched by glob_match.
 */
#include "config/permissions.h"

#include <array>

namespace quillmar::config {
namespace {

// Every facility key begins with this, both when resolve builds it and when is_facility_command
// tests for it. The comparison is case-sensitive, so "Plugin:app|version" is not a facility
// command.
constexpr std::string_view kFacilityPrefix = "plugin:";

// The window every grant names; the program has no other.
constexpr std::string_view kMainWindowPattern = "main";

// The span views one of the namespace-scope arrays below, which have static storage, so it stays
// valid for the whole run.
struct FacilityGrant {
  std::string_view plugin;
  std::span<const std::string_view> commands;
};

// Application information, the listener hooks, and the shell's own version.
constexpr std::array<std::string_view, 8> kApp = {
    "bundle_type",       "identifier",      "name",
    "register_listener", "remove_listener", "supports_multiple_windows",
    "shell_version",     "version"};

constexpr std::array<std::string_view, 4> kEvent = {"emit", "emit_to", "listen", "unlisten"};

constexpr std::array<std::string_view, 5> kImage = {"from_bytes", "from_path", "new", "rgba",
                                                    "size"};

constexpr std::array<std::string_view, 22> kMenu = {"append",
                                                    "create_default",
                                                    "get",
                                                    "insert",
                                                    "is_checked",
                                                    "is_enabled",
                                                    "items",
                                                    "new",
                                                    "popup",
                                                    "prepend",
                                                    "remove",
                                                    "remove_at",
                                                    "set_accelerator",
                                                    "set_as_app_menu",
                                                    "set_as_help_menu_for_nsapp",
                                                    "set_as_window_menu",
                                                    "set_as_windows_menu_for_nsapp",
                                                    "set_checked",
                                                    "set_enabled",
                                                    "set_icon",
                                                    "set_text",
                                                    "text"};

constexpr std::array<std::string_view, 8> kPath = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};

// The page may release resources it created, never anything else.
constexpr std::array<std::string_view, 1> kResources = {"close"};

constexpr std::array<std::string_view, 12> kTray = {"get_by_id",
                                                    "new",
                                                    "remove_by_id",
                                                    "set_icon",
                                                    "set_icon_as_template",
                                                    "set_icon_with_as_template",
                                                    "set_menu",
                                                    "set_show_menu_on_left_click",
                                                    "set_temp_dir_path",
                                                    "set_title",
                                                    "set_tooltip",
                                                    "set_visible"};

// Reading web views only: none of create, close, resize, move, print or
// clearing browsing data.
constexpr std::array<std::string_view, 4> kWebview = {
    "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"};

// Reading the window's state, plus toggling maximisation; nothing that
// moves, resizes, retitles, hides or closes it.
constexpr std::array<std::string_view, 28> kWindow = {
    "activity_name",      "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
    "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
    "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
    "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
    "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
    "scale_factor",       "scene_identifier",   "theme",           "title"};

// The page may ask for a restart, never for the process to end.
constexpr std::array<std::string_view, 1> kProcess = {"restart"};

constexpr std::array<std::string_view, 4> kUpdater = {"check", "download", "download_and_install",
                                                      "install"};

// There is one entry per facility, and this order is the order of PermissionSet::allowed(). The
// list sizes sum to 97 keys: 8+4+5+22+8+1+12+4+28+1+4.
constexpr std::array<FacilityGrant, 11> kGrants = {{
    {"app", kApp},
    {"event", kEvent},
    {"image", kImage},
    {"menu", kMenu},
    {"path", kPath},
    {"resources", kResources},
    {"tray", kTray},
    {"webview", kWebview},
    {"window", kWindow},
    {"process", kProcess},
    {"updater", kUpdater},
}};

// Returns true only when the whole pattern consumes the whole text. Example, "m*n" against "main":
// 'm' matches, and '*' records star=1. 'n' then fails against 'a' and 'i', and each failure
// restarts one text character later, until 'n' meets 'n' and both ends are reached together.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point for the last '*'.
  std::size_t p = 0;
  std::size_t t = 0;
  // Position of the latest '*' in the pattern, or npos while none has been seen. Without one, a
  // mismatch is final.
  std::size_t star = std::string_view::npos;
  // The text position where the current star's match ends. Each backtrack grows that match by one
  // character.
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
      continue;
    }
    if (p < pattern.size()) {
      if (pattern[p] == '?') {
        ++p;
        ++t;
        continue;
      }
      // An escape consumes two pattern characters but one text character, so "\*" matches only a
      // literal '*'. A '\' followed by a different character falls through to the backtrack below.
      if (pattern[p] == '\\' && p + 1 < pattern.size() && pattern[p + 1] == text[t]) {
        p += 2;
        ++t;
        continue;
      }
      if (pattern[p] != '\\' && pattern[p] == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) {
      return false;
    }
    // Backtrack: resume just after the star, with the star now covering one more text character.
    p = star + 1;
    t = ++star_text;
  }
  // The text is used up, so only trailing stars may remain, each matching nothing. This is why "*"
  // matches "" but "main" does not match "mai".
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace

Result<WindowPattern, std::string> WindowPattern::parse(std::string_view pattern) {
  if (pattern.empty()) {
    return Err(std::string("empty window pattern"));
  }
  // Escapes are walked in pairs, so an escaped backslash counts as one unit. Only a '\' with
  // nothing after it is refused, as in "main\".
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      if (i + 1 == pattern.size()) {
        return Err("window pattern ends in an escape: " + std::string(pattern));
      }
      ++i;
    }
  }
  return WindowPattern(std::string(pattern));
}

// The whole label must fit the pattern, so "main" matches neither "main2" nor "Main".
bool WindowPattern::matches(std::string_view label) const { return glob_match(text_, label); }

bool is_facility_command(std::string_view command) { return command.starts_with(kFacilityPrefix); }

// Creates one AllowedCommand per plugin-and-command pair, all sharing the parsed "main" pattern. A
// parse failure is returned as the error in place of a set.
Result<PermissionSet, std::string> PermissionSet::resolve() {
  auto pattern = WindowPattern::parse(kMainWindowPattern);
  if (!pattern) {
    return Err(std::move(pattern).error());
  }
  std::vector<AllowedCommand> allowed;
  for (const FacilityGrant& grant : kGrants) {
    for (std::string_view command : grant.commands) {
      // For example, plugin "app" and command "version" give the key "plugin:app|version".
      std::string key(kFacilityPrefix);
      key.append(grant.plugin).append("|").append(command);
      allowed.push_back(AllowedCommand{std::move(key), Origin::kLocal, *pattern});
    }
  }
  return PermissionSet(std::move(allowed));
}

Access PermissionSet::check(std::string_view command, std::string_view window_label,
                            Origin origin) const {
  // Commands without the prefix are answered before origin or window is looked at. So a remote
  // page or another window still gets kOwnCommand for them.
  if (!is_facility_command(command)) {
    return Access::kOwnCommand;
  }
  // A linear scan that needs an exact key match, so "plugin:app|version " with a trailing space is
  // refused. Every entry is local and "main", so any remote origin or other label ends in
  // kRefused.
  for (const AllowedCommand& entry : allowed_) {
    if (entry.key == command && entry.origin == origin && entry.window.matches(window_label)) {
      return Access::kAllowed;
    }
  }
  return Access::kRefused;
}

}  // namespace quillmar::config
