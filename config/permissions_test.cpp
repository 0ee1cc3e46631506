/*
 * Checks the resolved permission set and the window-pattern matcher against fixed expectations.
 * Two table-driven suites feed CheckCase and GlobCase rows through PermissionSet::check and
 * WindowPattern::matches. Plain tests pin the size, uniqueness and per-facility split of the
 * granted list, and the patterns parse must refuse.
 */
#include "config/permissions.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace quillmar::config {
namespace {

// Uses EXPECT because gtest's ASSERT macros can only be used in functions returning void. A failed
// resolve is therefore recorded before value() is taken.
PermissionSet resolved() {
  auto set = PermissionSet::resolve();
  EXPECT_TRUE(set.ok());
  return std::move(set).value();
}

// A duplicate key shows up as std::set::insert reporting false in its second member.
TEST(PermissionSetTest, GrantsNinetySevenDistinctCommandsToMainLocally) {
  const PermissionSet set = resolved();
  ASSERT_EQ(set.allowed().size(), 97u);
  std::set<std::string> keys;
  for (const AllowedCommand& entry : set.allowed()) {
    EXPECT_TRUE(keys.insert(entry.key).second) << "duplicate " << entry.key;
    EXPECT_TRUE(entry.key.starts_with("plugin:")) << entry.key;
    EXPECT_EQ(entry.origin, Origin::kLocal) << entry.key;
    EXPECT_EQ(entry.window.text(), "main") << entry.key;
  }
}

TEST(PermissionSetTest, CountsPerFacility) {
  const PermissionSet set = resolved();
  std::map<std::string, int> counts;
  for (const AllowedCommand& entry : set.allowed()) {
    const auto bar = entry.key.find('|');
    ASSERT_NE(bar, std::string::npos) << entry.key;
    // The prefix "plugin:" is 7 characters long. For "plugin:menu|popup" the bar is at 11, so
    // substr(7, 4) yields "menu".
    ++counts[entry.key.substr(7, bar - 7)];
  }
  const std::map<std::string, int> expected = {
      {"app", 8},     {"event", 4},     {"image", 5},   {"menu", 22},
      {"path", 8},    {"resources", 1}, {"tray", 12},   {"webview", 4},
      {"window", 28}, {"process", 1},   {"updater", 4},
  };
  // Comparing whole maps also fails on a facility that is missing or unexpected, not only on a
  // wrong count.
  EXPECT_EQ(counts, expected);
}

// One row of the check table: the call's command, window label and origin, and the Access it must
// produce.
struct CheckCase {
  std::string_view command;
  std::string_view window;
  Origin origin;
  Access expected;
};

// gtest finds this through argument-dependent lookup, so a failing row prints as "command from
// window (local)" rather than raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.command << " from " << c.window
       << (c.origin == Origin::kLocal ? " (local)" : " (remote)");
}

class PermissionCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PermissionCheckTest, DecidesAsGranted) {
  // Static, so resolve runs once and every row shares the same set.
  static const PermissionSet set = resolved();
  const CheckCase& c = GetParam();
  EXPECT_EQ(set.check(c.command, c.window, c.origin), c.expected)
      << c.command << " from " << c.window;
}

// Short aliases keep each table row on one line.
constexpr Origin kLocal = Origin::kLocal;
constexpr Origin kRemote = Origin::kRemote;
constexpr Access kAllowed = Access::kAllowed;
constexpr Access kRefused = Access::kRefused;
constexpr Access kOwn = Access::kOwnCommand;

// Rows cover granted keys, withheld commands, near-miss keys, other windows, a remote origin, and
// non-facility commands. The empty command and "Plugin:" with a capital P lack the prefix, so they
// come back kOwn.
INSTANTIATE_TEST_SUITE_P(
    Table, PermissionCheckTest,
    ::testing::Values(
        // What the page itself calls.
        CheckCase{"plugin:app|version", "main", kLocal, kAllowed},
        CheckCase{"plugin:resources|close", "main", kLocal, kAllowed},
        CheckCase{"plugin:updater|check", "main", kLocal, kAllowed},
        CheckCase{"plugin:updater|download", "main", kLocal, kAllowed},
        CheckCase{"plugin:updater|install", "main", kLocal, kAllowed},
        CheckCase{"plugin:updater|download_and_install", "main", kLocal, kAllowed},
        CheckCase{"plugin:process|restart", "main", kLocal, kAllowed},
        // Other granted facility commands, first and last of their lists.
        CheckCase{"plugin:app|bundle_type", "main", kLocal, kAllowed},
        CheckCase{"plugin:app|shell_version", "main", kLocal, kAllowed},
        CheckCase{"plugin:menu|set_as_windows_menu_for_nsapp", "main", kLocal, kAllowed},
        CheckCase{"plugin:window|title", "main", kLocal, kAllowed},
        CheckCase{"plugin:window|internal_toggle_maximize", "main", kLocal, kAllowed},
        CheckCase{"plugin:webview|internal_toggle_devtools", "main", kLocal, kAllowed},
        CheckCase{"plugin:path|resolve_directory", "main", kLocal, kAllowed},
        CheckCase{"plugin:tray|set_visible", "main", kLocal, kAllowed},
        CheckCase{"plugin:image|rgba", "main", kLocal, kAllowed},
        CheckCase{"plugin:event|emit_to", "main", kLocal, kAllowed},
        // Never granted: ending the process, changing the window or web view,
        // hiding the application.
        CheckCase{"plugin:process|exit", "main", kLocal, kRefused},
        CheckCase{"plugin:app|exit", "main", kLocal, kRefused},
        CheckCase{"plugin:app|app_hide", "main", kLocal, kRefused},
        CheckCase{"plugin:app|default_window_icon", "main", kLocal, kRefused},
        CheckCase{"plugin:window|set_size", "main", kLocal, kRefused},
        CheckCase{"plugin:window|set_title", "main", kLocal, kRefused},
        CheckCase{"plugin:window|close", "main", kLocal, kRefused},
        CheckCase{"plugin:webview|create_webview", "main", kLocal, kRefused},
        CheckCase{"plugin:webview|clear_all_browsing_data", "main", kLocal, kRefused},
        CheckCase{"plugin:nothing|here", "main", kLocal, kRefused},
        // Keys must match exactly.
        CheckCase{"plugin:app|Version", "main", kLocal, kRefused},
        CheckCase{"plugin:app|version ", "main", kLocal, kRefused},
        CheckCase{"plugin:app|", "main", kLocal, kRefused},
        CheckCase{"plugin:", "main", kLocal, kRefused},
        CheckCase{"Plugin:app|version", "main", kLocal, kOwn},
        // Another window or a remote page is granted nothing.
        CheckCase{"plugin:app|version", "other", kLocal, kRefused},
        CheckCase{"plugin:app|version", "Main", kLocal, kRefused},
        CheckCase{"plugin:app|version", "main2", kLocal, kRefused},
        CheckCase{"plugin:app|version", "", kLocal, kRefused},
        CheckCase{"plugin:app|version", "main", kRemote, kRefused},
        // The program's own commands are never checked against the set.
        CheckCase{"quil_events_append", "main", kLocal, kOwn},
        CheckCase{"quil_art_read", "other", kRemote, kOwn}, CheckCase{"", "main", kLocal, kOwn}));

// One row of the glob table: pattern, label, and whether they should match.
struct GlobCase {
  std::string_view pattern;
  std::string_view label;
  bool matches;
};

void PrintTo(const GlobCase& c, std::ostream* out) { *out << c.pattern << " vs " << c.label; }

class WindowPatternTest : public ::testing::TestWithParam<GlobCase> {};

TEST_P(WindowPatternTest, Matches) {
  const GlobCase& c = GetParam();
  // Every table pattern must parse. The ASSERT stops the row before matches is called on a failed
  // result.
  auto pattern = WindowPattern::parse(c.pattern);
  ASSERT_TRUE(pattern.ok()) << c.pattern;
  EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
}

// "ma?n" fails on "man" because '?' takes exactly one character, leaving the pattern's 'n' with no
// text. The source literal "\\*" is the two-character pattern \*, which matches only a literal
// star.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowPatternTest,
    ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "mai", false},
                      GlobCase{"main", "mainx", false}, GlobCase{"*", "", true},
                      GlobCase{"*", "anything", true}, GlobCase{"m*n", "main", true},
                      GlobCase{"m*n", "mainx", false}, GlobCase{"*-*-end", "a-b-c-end", true},
                      GlobCase{"ma?n", "main", true}, GlobCase{"ma?n", "man", false},
                      GlobCase{"\\*", "*", true}, GlobCase{"\\*", "x", false},
                      GlobCase{"a\\?", "a?", true}, GlobCase{"a\\?", "ab", false}));

// The two inputs parse refuses: an empty pattern, and one that ends in a lone backslash.
TEST(WindowPatternTest, RefusesMalformedPatterns) {
  EXPECT_FALSE(WindowPattern::parse("").ok());
  EXPECT_FALSE(WindowPattern::parse("main\\").ok());
}

}  // namespace
}  // namespace quillmar::config
