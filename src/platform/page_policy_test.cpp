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
      {"quillmar://app/index.html?stage=check", kOther, false, kAllow},
      {"quillmar://app/index.html", kLinkClick, false, kAllow},
      // Page-started loads elsewhere: scripts, forms, dropped files, frames.
      {"http://127.0.0.1:8080/", kOther, false, kRefuse},
      {"https://example.com/", kOther, false, kRefuse},
      {"data:text/html,<p>x", kOther, false, kRefuse},
      {"file:///etc/hostname", kOther, false, kRefuse},
      {"about:blank", kOther, false, kRefuse},
      {"quillmar://other/index.html", kOther, false, kRefuse},
      {"quillmar://app", kOther, false, kRefuse},
      // Clicked web and mail links open outside; anything else goes nowhere.
      {"https://example.com/", kLinkClick, false, kOpenOutside},
      {"http://example.com/", kLinkClick, false, kOpenOutside},
      {"mailto:a@example.com", kLinkClick, false, kOpenOutside},
      {"file:///etc/hostname", kLinkClick, false, kRefuse},
      {"javascript:alert(1)", kLinkClick, false, kRefuse},
      // A new window is never the app, even for the app's own page.
      {"https://example.com/", kNewWindow, false, kOpenOutside},
      {"quillmar://app/index.html", kNewWindow, false, kRefuse},
      {"about:blank", kNewWindow, false, kRefuse},
      // A test driver may load what it likes, but new windows and clicks stay as above.
      {"data:text/html,<p>x", kOther, true, kAllow},
      {"file:///etc/hostname", kLinkClick, true, kRefuse},
      {"quillmar://app/index.html", kNewWindow, true, kRefuse},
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
