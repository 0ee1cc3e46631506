/*
 * Pure decisions for the window. A navigation verdict comes from how the load started, the app's
 * address prefix and the automation flag. Dark drawing follows the desktop's setting, then the GTK
 * theme. Revival counts recent revivals in a sliding window.
 */
#include "src/platform/page_policy.h"

namespace quillmar::platform {

namespace {

// Only these schemes are handed to the system; anything else goes nowhere.
bool is_external_link(std::string_view uri) {
  return uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:");
}

}  // namespace

NavigationVerdict judge_navigation(std::string_view uri, std::string_view own_prefix,
                                   NavigationStart start, bool automation) {
  // New windows are judged before the own-prefix check, so even an app page asked for in a new
  // window is refused.
  if (start == NavigationStart::kNewWindow) {
    return is_external_link(uri) ? NavigationVerdict::kOpenOutside : NavigationVerdict::kRefuse;
  }
  if (uri.starts_with(own_prefix)) return NavigationVerdict::kAllow;
  if (start == NavigationStart::kLinkClick) {
    return is_external_link(uri) ? NavigationVerdict::kOpenOutside : NavigationVerdict::kRefuse;
  }
  return automation ? NavigationVerdict::kAllow : NavigationVerdict::kRefuse;
}

bool prefers_dark(std::optional<std::uint32_t> desktop_color_scheme,
                  std::string_view gtk_theme_name, bool gtk_prefers_dark) {
  // Any value other than 1 or 2, such as 7, falls through to the theme.
  if (desktop_color_scheme == 1u) return true;
  if (desktop_color_scheme == 2u) return false;
  return gtk_prefers_dark || gtk_theme_name.ends_with("-dark") || gtk_theme_name.ends_with(":dark");
}

bool PageRevival::revive(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kWindow) recent_.pop_front();
  if (recent_.size() >= kMaxRevivals) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace quillmar::platform
