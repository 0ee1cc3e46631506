/*
 * Assembles the application context from compile-time constants. build_context parses the version
 * and the development address and resolves the permission set, stopping with a ContextError at the
 * first failure. It then packs them with the window, bundle and updater settings into an
 * AppContext. parse_semver and parse_dev_url share parse_number. build_context_on_thread stores
 * the outcome, value or error, in a caller-owned optional instead of returning it.
 */
#include "config/app_context.h"

#include <charconv>

namespace quillmar::config {
namespace {

constexpr std::string_view kProductName = "quillmar";
constexpr std::string_view kVersion = QUILLMAR_VERSION;  // from web/package.json, by the build
constexpr std::string_view kIdentifier = "app.quillmar.desktop";
constexpr std::string_view kDevUrl = "http://localhost:1440";

// The {{target}}, {{arch}} and {{current_version}} placeholders are kept as text; nothing here
// fills them.
constexpr std::string_view kUpdateEndpoint =
    "https://updates.quillmar.app/api/app/update/{{target}}/{{arch}}/{{current_version}}";

// The release-signing public key (minisign, Ed25519), as base64 of the whole
// public key file. Only the matching secret key, which never enters this
// repository, can sign a release the updater will take.
constexpr std::string_view kUpdaterPubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzhGNUM4MDE2MDQyQUU0QgpSV1JMcmtKZ0FjajF5"
    "SWFKR2lOR1pJQ3dMeThEQTA0eENIVTVuMzN4bnNESFlTZ09qTmpyU2lHRAo=";

std::optional<std::uint64_t> parse_number(std::string_view digits) {
  // Empty text and leading zeros are refused, so "07" fails while "0" passes. from_chars then
  // rejects signs, values past 2^64-1 and any trailing byte: "1x" fails.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.title = std::string(kProductName);
  window.url = "index.html";
  window.size = {1320, 860};
  window.min_size = {900, 600};
  window.accept_first_mouse = true;
  return window;
}

AppConfig app_config(DevServer dev_server) {
  AppConfig config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kVersion);
  config.identifier = std::string(kIdentifier);
  config.windows.push_back(main_window());
  config.build.frontend_dist = "../dist";
  config.build.dev_url = std::move(dev_server);
  config.bundle.targets = "all";
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.updater.endpoints = {std::string(kUpdateEndpoint)};
  config.updater.pubkey = std::string(kUpdaterPubkey);
  return config;
}

}  // namespace

Result<SemVer, std::string> parse_semver(std::string_view text) {
  SemVer version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  std::string_view rest = text;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos) {
      return Err("not a version: " + std::string(text));
    }
    const auto number = parse_number(rest.substr(0, dot));
    if (!number) {
      return Err("not a version: " + std::string(text));
    }
    *parts[i] = *number;
    rest = i < 2 ? rest.substr(dot + 1) : std::string_view();
  }
  return version;
}

Result<DevServer, std::string> parse_dev_url(std::string_view text) {
  DevServer server;
  std::string_view rest = text;
  for (std::string_view scheme : {"http", "https"}) {
    // "https" is not taken for "http" because "://" must follow the scheme. Without a match the
    // scheme stays empty and the address is refused below.
    if (rest.starts_with(scheme) && rest.substr(scheme.size()).starts_with("://")) {
      server.scheme = std::string(scheme);
      rest.remove_prefix(scheme.size() + 3);
      break;
    }
  }
  if (rest.ends_with('/')) {
    rest.remove_suffix(1);
  }
  const std::size_t colon = rest.rfind(':');
  if (server.scheme.empty() || colon == std::string_view::npos || colon == 0) {
    return Err("not a development address: " + std::string(text));
  }
  const auto port = parse_number(rest.substr(colon + 1));
  if (!port || *port == 0 || *port > 65535) {
    return Err("not a development address: " + std::string(text));
  }
  server.host = std::string(rest.substr(0, colon));
  // A slash, query, fragment, user-info or space in the host is refused, leaving only a bare host
  // name.
  if (server.host.find_first_of("/?#@ ") != std::string::npos) {
    return Err("not a development address: " + std::string(text));
  }
  server.port = static_cast<std::uint16_t>(*port);
  return server;
}

ContextResult build_context(AssetRecord assets) {
  auto version = parse_semver(kVersion);
  if (!version) {
    return Err(ContextError{std::move(version).error()});
  }
  auto dev_server = parse_dev_url(kDevUrl);
  if (!dev_server) {
    return Err(ContextError{std::move(dev_server).error()});
  }
  auto permissions = PermissionSet::resolve();
  if (!permissions) {
    return Err(ContextError{std::move(permissions).error()});
  }
  return AppContext{
      .config = app_config(std::move(dev_server).value()),
      .package = PackageInfo{std::string(kProductName), *version},
      .default_window_icon = embedded_window_icon(),
      .permissions = std::move(permissions).value(),
      .assets = AssetProvider(std::move(assets)),
  };
}

void build_context_on_thread(std::optional<ContextResult>& place, AssetRecord assets) {
  place.emplace(build_context(std::move(assets)));
}

}  // namespace quillmar::config
