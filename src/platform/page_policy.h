#pragma once

// What the one window lets its page do: where it may go, when a dead page is
// shown again, and whether it is drawn dark. Plain decisions, kept apart from
// the toolkit so they can be tested alone.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace quillmar::platform {

enum class NavigationStart {
  kLinkClick,  // the user clicked a link
  kNewWindow,  // the page asked for a new window
  kOther,      // a script, a form, a drop, a reload, the program itself
};

enum class NavigationVerdict {
  kAllow,        // the window goes there: one of the app's own pages
  kOpenOutside,  // the system's browser or mail program takes it; the window stays
  kRefuse,       // nothing happens
};

// The window only ever shows the app's own pages (addresses beginning with
// `own_prefix`). Web and mail links the user clicks, or that the page opens
// in a new window, go to the system's programs. Under a test driver, loads
// that are not link clicks are left to the driver.
NavigationVerdict judge_navigation(std::string_view uri, std::string_view own_prefix,
                                   NavigationStart start, bool automation);

// Whether the page is drawn dark: the desktop's colour-scheme setting when it
// states a preference (1 dark, 2 light; 0 or none: no preference), else the
// GTK theme: a dark theme ("Adwaita-dark", "Adwaita:dark") or GTK's own dark
// preference as the user set it.
bool prefers_dark(std::optional<std::uint32_t> desktop_color_scheme,
                  std::string_view gtk_theme_name, bool gtk_prefers_dark);

// Decides whether a page whose web process died is loaded again: a page that
// keeps dying at once would otherwise be reloaded for ever.
class PageRevival {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxRevivals = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // True when fewer than kMaxRevivals revivals happened within kWindow before `now`.
  bool revive(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace quillmar::platform
