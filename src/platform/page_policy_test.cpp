#include "src/platform/page_policy.h"

#include <gtest/gtest.h>

namespace quillmar::platform {
namespace {

constexpr std::string_view kOwn = "quillmar://app/";

TEST(JudgeNavigation, KeepsTheWindowOnTheAppsOwnPages) {
  using enum NavigationStart;
  using enum NavigationVerdict;
  struct Case {
    std::string_view uri;
    NavigationStart start;
    bool automation;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"quillmar://app/index.html?stage=check", other, false, allow},
      {"quillmar://app/index.html", link_click, false, allow},
      // Page-started loads elsewhere: scripts, forms, dropped files, frames.
      {"http://127.0.0.1:8080/", other, false, refuse},
      {"https://example.com/", other, false, refuse},
      {"data:text/html,<p>x", other, false, refuse},
      {"file:///etc/hostname", other, false, refuse},
      {"about:blank", other, false, refuse},
      {"quillmar://other/index.html", other, false, refuse},
      {"quillmar://app", other, false, refuse},
      // Clicked web and mail links open outside; anything else goes nowhere.
      {"https://example.com/", link_click, false, open_outside},
      {"http://example.com/", link_click, false, open_outside},
      {"mailto:a@example.com", link_click, false, open_outside},
      {"file:///etc/hostname", link_click, false, refuse},
      {"javascript:alert(1)", link_click, false, refuse},
      // A new window is never the app, even for the app's own page.
      {"https://example.com/", new_window, false, open_outside},
      {"quillmar://app/index.html", new_window, false, refuse},
      {"about:blank", new_window, false, refuse},
      // A test driver may load what it likes, but new windows and clicks stay as above.
      {"data:text/html,<p>x", other, true, allow},
      {"file:///etc/hostname", link_click, true, refuse},
      {"quillmar://app/index.html", new_window, true, refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge_navigation(c.uri, kOwn, c.start, c.automation), c.verdict)
        << c.uri << " start " << static_cast<int>(c.start) << " automation " << c.automation;
  }
}

TEST(PrefersDark, FollowsTheDesktopThenTheTheme) {
  struct Case {
    std::optional<std::uint32_t> scheme;
    std::string_view theme;
    bool gtk_dark;
    bool dark;
  };
  const Case cases[] = {
      // The desktop's stated preference wins over the theme and GTK's setting.
      {1u, "Adwaita", false, true},
      {2u, "Adwaita-dark", true, false},
      // No preference, or no portal: the theme, or GTK's dark setting.
      {0u, "Adwaita-dark", false, true},
      {std::nullopt, "Adwaita:dark", false, true},
      {std::nullopt, "Adwaita", true, true},
      {std::nullopt, "Adwaita", false, false},
      {0u, "", false, false},
      {7u, "Darkness", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefers_dark(c.scheme, c.theme, c.gtk_dark), c.dark)
        << (c.scheme ? static_cast<int>(*c.scheme) : -1) << " " << c.theme << " " << c.gtk_dark;
  }
}

TEST(PageRevival, GivesUpOnAPageThatKeepsDying) {
  PageRevival revival;
  const auto start = PageRevival::Clock::time_point{} + std::chrono::hours(1);
  for (std::size_t i = 0; i < PageRevival::kMaxRevivals; ++i) {
    EXPECT_TRUE(revival.revive(start + std::chrono::seconds(i))) << i;
  }
  EXPECT_FALSE(revival.revive(start + std::chrono::seconds(10)));
  // Once the early deaths are a minute old, the page is shown again.
  EXPECT_TRUE(revival.revive(start + PageRevival::kWindow + std::chrono::seconds(1)));
}

}  // namespace
}  // namespace quillmar::platform
