#pragma once

// Everything the program takes from its build and hands to the shell at
// start: identity, the one window, the page's security settings, installer
// and updater settings, the package information, the window icon, the
// permission set and the embedded page. Nothing here is read from a file at
// run time and nothing changes after the build.
//
// The shell reads only part of it: the product name, version and identifier;
// the first window's label, title, address and sizes; the package version;
// the permission set and the embedded page; the updater settings are the
// updater's. The rest (the other window flags, the security settings with
// their content-security policy, the build and installer settings, the icon)
// is fixed by the configuration the program was designed with and kept as
// data for the packaging and for other platforms.
//
// Start-up (the shell):
//
//   std::optional<config::ContextResult> place;
//   // on a thread with an 8 MiB stack, joined at once:
//   config::build_context_on_thread(place, config::embedded_asset_record());
//   if (!place || !place->ok()) { ...exit 101... }
//   config::AppContext context = std::move(*place).value();

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "config/assets.h"
#include "config/permissions.h"

namespace quillmar::config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// "MAJOR.MINOR.PATCH", digits only, no leading zeros (except "0").
Result<SemVer, std::string> parse_semver(std::string_view text);

struct PackageInfo {
  std::string name;
  SemVer version;
};

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// One window. Fields without a value are left to the platform.
struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // a path of the embedded page, relative to its origin
  WindowSize size;
  WindowSize min_size;
  std::optional<WindowSize> max_size;
  std::optional<std::int32_t> x;
  std::optional<std::int32_t> y;
  bool create = true;  // created when the event loop is ready
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool accept_first_mouse = false;
  bool drag_drop_enabled = true;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;
  std::optional<std::string> user_agent;
  std::optional<std::string> theme;
  std::optional<std::string> background_color;
  std::optional<std::string> data_directory;
  std::optional<std::string> proxy_url;
  std::optional<bool> devtools;
};

struct AssetProtocolConfig {
  bool enabled = false;
  std::vector<std::string> scope;
};

struct SecurityConfig {
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  std::vector<std::pair<std::string, std::string>> extra_headers;
  bool freeze_prototype = false;
  AssetProtocolConfig asset_protocol;
  std::vector<std::string> capabilities;
  bool global_script_interface = false;
};

struct DevServer {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
};

// "http://host:port" or "https://host:port" with an optional trailing "/".
Result<DevServer, std::string> parse_dev_url(std::string_view text);

struct BuildConfig {
  std::string frontend_dist;
  DevServer dev_url;
};

enum class WebviewInstallMode { kDownloadBootstrapperSilent };

struct BundleConfig {
  std::string targets;
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode = WebviewInstallMode::kDownloadBootstrapperSilent;
  std::optional<std::string> webview_fixed_runtime_path;
};

struct UpdaterConfig {
  // Address templates; the updater fills in {{target}}, {{arch}} and
  // {{current_version}}.
  std::vector<std::string> endpoints;
  // A minisign public key file (comment line and key line) as standard
  // base64; a downloaded release is taken only when its minisign Ed25519
  // signature checks against it.
  std::string pubkey;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the data folder and the web view's profile folder
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  BundleConfig bundle;
  UpdaterConfig updater;
  bool tray = false;
  bool menu = false;
};

// A PNG image compiled into the program.
struct Icon {
  std::span<const std::uint8_t> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::optional<Icon> default_window_icon;
  PermissionSet permissions;
  AssetProvider assets;
};

struct ContextError {
  std::string message;
};

using ContextResult = Result<AppContext, ContextError>;

// Fills the context; `assets` moves into the context's asset provider.
ContextResult build_context(AssetRecord assets);

// The body of the context thread: builds the context into `place`.
void build_context_on_thread(std::optional<ContextResult>& place, AssetRecord assets);

// The application icon compiled into the program.
Icon embedded_window_icon();

}  // namespace quillmar::config
