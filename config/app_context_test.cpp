/*
 * Checks the context built from the embedded configuration against the values the program was
 * designed with: identity, the single window's sizes and flags, the empty page-security settings,
 * build and installer data, the updater endpoint and key, the window icon, the permission set and
 * the assets. Each test reads one shared context that is built once on first use. Two
 * parameterised tables then pin down what `parse_semver` and `parse_dev_url` accept and reject.
 */
#include "config/app_context.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <ostream>

#include "base/glib_ptr.h"

namespace quillmar::config {
namespace {

const AppContext& context() {
  // Built once for the whole test binary. On failure the message is recorded and the process
  // aborts, since every caller holds a reference into this value and there is nothing to hand
  // back.
  static const AppContext built = [] {
    auto result = build_context(embedded_asset_record());
    if (!result.ok()) {
      ADD_FAILURE() << result.error().message;
      std::abort();
    }
    return std::move(result).value();
  }();
  return built;
}

const WindowConfig& main_window() {
  // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that yields a
  // reference; `at(0)` then throws if the list is empty, which stops the test instead of reading
  // past the end.
  EXPECT_EQ(context().config.windows.size(), 1u);
  return context().config.windows.at(0);
}

std::string decode_base64(std::string_view text) {
  gsize length = 0;
  // `g_base64_decode` allocates the decoded bytes and stores their count in `length`; the smart
  // pointer releases them after they are copied into the returned string.
  std::unique_ptr<guchar, GFreeDeleter> bytes(g_base64_decode(std::string(text).c_str(), &length));
  return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

TEST(AppContextTest, TextValues) {
  const AppConfig& c = context().config;
  const WindowConfig& w = main_window();
  // Each pair is (actual, expected), compared as string views. QUILLMAR_VERSION comes from the
  // build, so the version check follows whatever version the build sets.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {c.product_name, "quillmar"},
      {c.version, QUILLMAR_VERSION},
      {c.identifier, "app.quillmar.desktop"},
      {context().package.name, "quillmar"},
      {w.label, "main"},
      {w.title, "quillmar"},
      {w.url, "index.html"},
      {c.build.frontend_dist, "../dist"},
      {c.bundle.targets, "all"},
  };
  for (const auto& [actual, expected] : cases) {
    EXPECT_EQ(actual, expected);
  }
  const SemVer& v = context().package.version;
  // Rejoining the parsed parts must give back the exact text. For example "0.1.2" parses to {0, 1,
  // 2} and joins to "0.1.2". This only holds because the parser rejects leading zeros.
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch),
            QUILLMAR_VERSION);
}

TEST(AppContextTest, WindowSizesAndFlags) {
  const WindowConfig& w = main_window();
  EXPECT_EQ(w.size, (WindowSize{1320, 860}));
  EXPECT_EQ(w.min_size, (WindowSize{900, 600}));
  EXPECT_FALSE(w.max_size.has_value());
  EXPECT_FALSE(w.x.has_value());
  EXPECT_FALSE(w.y.has_value());
  // Each entry is a name for the failure message plus (actual, expected). `accept_first_mouse` is
  // expected to be true even though the struct defaults it to false, so the built window sets it.
  const std::pair<const char*, std::pair<bool, bool>> flags[] = {
      {"create", {w.create, true}},
      {"center", {w.center, false}},
      {"resizable", {w.resizable, true}},
      {"maximizable", {w.maximizable, true}},
      {"minimizable", {w.minimizable, true}},
      {"closable", {w.closable, true}},
      {"fullscreen", {w.fullscreen, false}},
      {"maximized", {w.maximized, false}},
      {"visible", {w.visible, true}},
      {"focus", {w.focus, true}},
      {"focusable", {w.focusable, true}},
      {"decorations", {w.decorations, true}},
      {"shadow", {w.shadow, true}},
      {"transparent", {w.transparent, false}},
      {"always_on_top", {w.always_on_top, false}},
      {"always_on_bottom", {w.always_on_bottom, false}},
      {"skip_taskbar", {w.skip_taskbar, false}},
      {"accept_first_mouse", {w.accept_first_mouse, true}},
      {"drag_drop_enabled", {w.drag_drop_enabled, true}},
      {"allow_link_preview", {w.allow_link_preview, true}},
      {"general_autofill_enabled", {w.general_autofill_enabled, true}},
  };
  for (const auto& [name, values] : flags) {
    EXPECT_EQ(values.first, values.second) << name;
  }
  // Only the five `optional<std::string>` fields fit this list of pointers. `devtools` is an
  // `optional<bool>`, so it is checked separately.
  for (const auto* unset :
       {&w.user_agent, &w.theme, &w.background_color, &w.data_directory, &w.proxy_url}) {
    EXPECT_FALSE(unset->has_value());
  }
  EXPECT_FALSE(w.devtools.has_value());
}

TEST(AppContextTest, PageSecurityAddsNothing) {
  const AppConfig& c = context().config;
  EXPECT_FALSE(c.security.content_security_policy.has_value());
  EXPECT_FALSE(c.security.dev_content_security_policy.has_value());
  EXPECT_TRUE(c.security.extra_headers.empty());
  EXPECT_FALSE(c.security.freeze_prototype);
  EXPECT_FALSE(c.security.asset_protocol.enabled);
  EXPECT_TRUE(c.security.asset_protocol.scope.empty());
  EXPECT_TRUE(c.security.capabilities.empty());
  EXPECT_FALSE(c.security.global_script_interface);
  EXPECT_FALSE(c.tray);
  EXPECT_FALSE(c.menu);
}

TEST(AppContextTest, BuildAndInstallerSettings) {
  const AppConfig& c = context().config;
  EXPECT_EQ(c.build.dev_url.scheme, "http");
  EXPECT_EQ(c.build.dev_url.port, 1440);
  const std::vector<std::string> icons = {"icons/32x32.png", "icons/128x128.png",
                                          "icons/128x128@2x.png", "icons/icon.icns",
                                          "icons/icon.ico"};
  EXPECT_EQ(c.bundle.icons, icons);
  EXPECT_EQ(c.bundle.webview_install_mode, WebviewInstallMode::kDownloadBootstrapperSilent);
  EXPECT_FALSE(c.bundle.webview_fixed_runtime_path.has_value());
}

TEST(AppContextTest, UpdaterEndpointIsOneHttpsTemplate) {
  const UpdaterConfig& u = context().config.updater;
  // ASSERT, so that `endpoints[0]` below is never read from an empty list.
  ASSERT_EQ(u.endpoints.size(), 1u);
  const std::string& endpoint = u.endpoints[0];
  EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  EXPECT_TRUE(endpoint.ends_with("/api/app/update/{{target}}/{{arch}}/{{current_version}}"))
      << endpoint;
}

TEST(AppContextTest, UpdaterKeyIsAMinisignEd25519PublicKey) {
  const std::string& pubkey = context().config.updater.pubkey;
  // The key is kept as base64 text: 152 characters decode to at most 114 bytes, which hold the
  // comment line and the key line.
  ASSERT_EQ(pubkey.size(), 152u);
  const std::string file = decode_base64(pubkey);
  const auto newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos);
  ASSERT_TRUE(file.ends_with("\n"));
  const std::string comment = file.substr(0, newline);
  // Takes the text between the first newline and the final one, dropping the trailing "\n" that
  // the assertion above guarantees is there.
  const std::string key_line = file.substr(newline + 1, file.size() - newline - 2);
  const std::string prefix = "untrusted comment: minisign public key ";
  ASSERT_TRUE(comment.starts_with(prefix)) << comment;

  // "Ed", an 8-byte key id (little-endian in the comment's hex) and the 32-byte key.
  const std::string key = decode_base64(key_line);
  // 42 bytes is the two-byte "Ed" marker, an 8-byte key id and a 32-byte key.
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key.substr(0, 2), "Ed");
  std::uint64_t id = 0;
  // Bytes 2 to 9 are read from the last to the first, so byte 9 ends up most significant. If byte
  // 2 is 0x01 and byte 9 is 0xAB, the 16-digit uppercase hex begins "AB" and ends "01", and it
  // must equal what follows the comment's prefix.
  for (int i = 9; i >= 2; --i) {
    id = (id << 8) | static_cast<unsigned char>(key[static_cast<std::size_t>(i)]);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIX64, id);
  EXPECT_EQ(comment.substr(prefix.size()), hex);
}

TEST(AppContextTest, WindowIconIsTheEmbeddedPng) {
  ASSERT_TRUE(context().default_window_icon.has_value());
  const Icon& icon = *context().default_window_icon;
  // More than eight bytes, so there is room for the PNG signature; only its first two bytes are
  // checked.
  ASSERT_GT(icon.png.size(), 8u);
  EXPECT_EQ(icon.png[0], 0x89);
  EXPECT_EQ(icon.png[1], 'P');
  EXPECT_EQ(icon.width, 256u);
  EXPECT_EQ(icon.height, 256u);
}

TEST(AppContextTest, CarriesThePermissionSetAndTheAssets) {
  // Pins the size of the permission set and one command that the main window is allowed to call
  // from the local origin.
  EXPECT_EQ(context().permissions.allowed().size(), 97u);
  EXPECT_EQ(context().permissions.check("plugin:app|version", "main", Origin::kLocal),
            Access::kAllowed);
  EXPECT_TRUE(context().assets.get("/index.html").has_value());
}

TEST(AppContextTest, ThreadBodyFillsThePlace) {
  std::optional<ContextResult> place;
  build_context_on_thread(place, embedded_asset_record());
  ASSERT_TRUE(place.has_value());
  ASSERT_TRUE(place->ok());
  EXPECT_EQ((*place)->config.identifier, "app.quillmar.desktop");
  // The provider holds every file of the record passed to the thread body, so the whole table
  // moved into the context.
  EXPECT_EQ((*place)->assets.files().size(), embedded_asset_record().files.size());
}

struct SemVerCase {
  std::string_view text;
  std::optional<SemVer> expected;
};

// Makes gtest name a failing parameter by its input text.
void PrintTo(const SemVerCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseSemVerTest : public ::testing::TestWithParam<SemVerCase> {};

TEST_P(ParseSemVerTest, Parses) {
  const auto result = parse_semver(GetParam().text);
  // A case succeeds exactly when it has an expected value; the ASSERT stops the test before
  // `*result` is read from a failed parse.
  ASSERT_EQ(result.ok(), GetParam().expected.has_value()) << GetParam().text;
  if (result.ok()) {
    EXPECT_EQ(*result, *GetParam().expected);
  }
}

// Rejected: two parts, four parts, a leading zero ("01"), a non-digit part, an empty part, a minus
// sign, empty text, and a 20-digit major version, which is larger than the uint64 maximum of about
// 1.8e19.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseSemVerTest,
    ::testing::Values(SemVerCase{"0.1.2", SemVer{0, 1, 2}},
                      SemVerCase{"10.20.30", SemVer{10, 20, 30}},
                      SemVerCase{"0.0.0", SemVer{0, 0, 0}}, SemVerCase{"0.1", std::nullopt},
                      SemVerCase{"0.1.2.3", std::nullopt}, SemVerCase{"01.1.2", std::nullopt},
                      SemVerCase{"0.1.x", std::nullopt}, SemVerCase{"0..2", std::nullopt},
                      SemVerCase{"-1.0.0", std::nullopt}, SemVerCase{"", std::nullopt},
                      SemVerCase{"99999999999999999999.0.0", std::nullopt}));

struct DevUrlCase {
  std::string_view text;
  bool ok;
  std::string_view host;
  std::uint16_t port;
};

void PrintTo(const DevUrlCase& c, std::ostream* out) { *out << c.text; }

class ParseDevUrlTest : public ::testing::TestWithParam<DevUrlCase> {};

TEST_P(ParseDevUrlTest, Parses) {
  const DevUrlCase& c = GetParam();
  const auto result = parse_dev_url(c.text);
  ASSERT_EQ(result.ok(), c.ok) << c.text;
  if (result.ok()) {
    EXPECT_EQ(result->host, c.host);
    EXPECT_EQ(result->port, c.port);
  }
}

// Accepted: http or https with an explicit port, optionally ending in "/". Rejected: no port,
// another scheme, an empty host, port 0, port 65536 (above the 16-bit range), a path before the
// port, and no scheme at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDevUrlTest,
    ::testing::Values(DevUrlCase{"http://localhost:1440", true, "localhost", 1440},
                      DevUrlCase{"https://127.0.0.1:8080/", true, "127.0.0.1", 8080},
                      DevUrlCase{"http://localhost", false, "", 0},
                      DevUrlCase{"ftp://localhost:21", false, "", 0},
                      DevUrlCase{"http://:1440", false, "", 0},
                      DevUrlCase{"http://localhost:0", false, "", 0},
                      DevUrlCase{"http://localhost:65536", false, "", 0},
                      DevUrlCase{"http://a/b:1440", false, "", 0},
                      DevUrlCase{"localhost:1440", false, "", 0}));

}  // namespace
}  // namespace quillmar::config
