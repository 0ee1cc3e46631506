#pragma once

// Which shell facility commands the page may call.
//
// The page names a shell facility command as "plugin:<plugin>|<command>".
// The program's own commands (every key that does not begin with "plugin:")
// are never checked here; they are always callable. A facility command is
// callable only when the allow-list holds its key for the calling window's
// label and the page's origin is the program's own (local) page.
//
// Use from the shell:
//
//   switch (context.permissions.check(command, window_label, config::Origin::kLocal)) {
//     case config::Access::kOwnCommand: ...dispatch to the program's handler...
//     case config::Access::kAllowed:     ...hand to the facility, or answer that
//                                          no facility has this command...
//     case config::Access::kRefused:     ...reject: the command is not allowed...
//   }

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quillmar::config {

// Where the calling page came from: the program's own embedded page, or
// anything else (which is granted nothing).
enum class Origin { kLocal, kRemote };

enum class Access {
  kOwnCommand,  // not a facility command; dispatch without consulting the set
  kAllowed,     // a facility command granted to this window and origin
  kRefused,     // a facility command that is not granted (or not known at all)
};

// A window-label glob: '*' matches any run of characters, '?' exactly one,
// and '\' takes the next character literally. Every other character matches
// itself.
class WindowPattern {
 public:
  // Fails on an empty pattern or one that ends in a lone '\'.
  static Result<WindowPattern, std::string> parse(std::string_view pattern);

  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  explicit WindowPattern(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// One granted facility command.
struct AllowedCommand {
  std::string key;  // "plugin:<plugin>|<command>"
  Origin origin;    // always local
  WindowPattern window;
};

class PermissionSet {
 public:
  // The set this build grants: 97 commands, all to window "main", local only.
  static Result<PermissionSet, std::string> resolve();

  Access check(std::string_view command, std::string_view window_label, Origin origin) const;

  std::span<const AllowedCommand> allowed() const { return allowed_; }

 private:
  explicit PermissionSet(std::vector<AllowedCommand> allowed) : allowed_(std::move(allowed)) {}
  std::vector<AllowedCommand> allowed_;
};

// True when `command` names a shell facility ("plugin:" prefix).
bool is_facility_command(std::string_view command);

}  // namespace quillmar::config
