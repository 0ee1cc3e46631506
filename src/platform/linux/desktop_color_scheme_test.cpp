// The colour-scheme reader against a stand-in settings portal on a private
// session bus.

#include "src/platform/linux/desktop_color_scheme.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::platform {
namespace {

constexpr const char* kSettingsXml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// A settings portal that answers the colour scheme it holds; an old one knows
// only Read, which wraps the value in one more variant.
class FakePortal {
 public:
  FakePortal(GDBusConnection* bus, std::uint32_t scheme, bool old)
      : bus_(bus), scheme_(scheme), old_(old) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kSettingsXml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
            GDBusMethodInvocation* invocation, gpointer self) {
          auto* portal = static_cast<FakePortal*>(self);
          GVariant* value = g_variant_new_uint32(portal->scheme_);
          if (g_strcmp0(method, "ReadOne") == 0 && !portal->old_) {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
          } else if (g_strcmp0(method, "Read") == 0 && portal->old_) {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(v)", g_variant_new_variant(value)));
          } else {
            g_variant_unref(g_variant_ref_sink(value));
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                  G_DBUS_ERROR_UNKNOWN_METHOD, "no %s", method);
          }
        },
        nullptr,
        nullptr,
        {}};
    registration_ =
        g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(
        bus_, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, gpointer self) {
          static_cast<FakePortal*>(self)->named_ = true;
        },
        nullptr, this, nullptr);
  }
  // Whether the bus has given the portal its name: only then can it be reached.
  bool named() const { return named_; }
  ~FakePortal() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(bus_, registration_);
  }

  void change(std::uint32_t scheme) {
    scheme_ = scheme;
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance",
                                                "color-scheme", g_variant_new_uint32(scheme)),
                                  nullptr);
  }

 private:
  GDBusConnection* bus_;
  std::uint32_t scheme_;
  bool old_;
  bool named_ = false;
  guint registration_ = 0;
  guint owner_ = 0;
};

class DesktopColorSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    const char* address = g_test_dbus_get_bus_address(bus_);
    const auto flags =
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    service_ = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    client_ = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    ASSERT_NE(service_, nullptr);
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    if (service_ != nullptr) g_object_unref(service_);
    if (client_ != nullptr) g_object_unref(client_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  // Runs the main context until `heard` holds `count` values, or a while.
  void wait_for(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (heard.size() < count && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
  }
  // Runs the main context until the portal has its name on the bus; a
  // loaded machine may take far longer than a quiet one.
  static void wait_until_named(const FakePortal& portal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!portal.named() && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    ASSERT_TRUE(portal.named()) << "the stand-in portal never got its name on the bus";
  }
  // Runs the main context until a call of the test's own, made now on the
  // reader's connection, is answered. The bus answers a connection's calls in
  // the order they were sent, so by then every call the reader made before
  // has had its answer too, delivered to the main context ahead of this one.
  void wait_for_earlier_answers() {
    std::optional<bool> answered;
    g_dbus_connection_call(
        client_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
        nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 60'000, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer done) {
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          if (reply != nullptr) g_variant_unref(reply);
          *static_cast<std::optional<bool>*>(done) = reply != nullptr;
        },
        &answered);
    // The call's own time-out bounds this wait: it ends either way.
    while (!answered) g_main_context_iteration(nullptr, TRUE);
    // Whatever was delivered beside the answer runs too.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    ASSERT_TRUE(*answered) << "the bus did not answer a call on the reader's connection in 60 s";
  }

  DesktopColorScheme::Listener listener() {
    return [this](std::optional<std::uint32_t> scheme) { heard.push_back(scheme); };
  }

  GTestDBus* bus_ = nullptr;
  GDBusConnection* service_ = nullptr;
  GDBusConnection* client_ = nullptr;
  std::vector<std::optional<std::uint32_t>> heard;
};

TEST_F(DesktopColorSchemeTest, ReadsThePreferenceAndFollowsItsChanges) {
  FakePortal portal(service_, 1, /*old=*/false);
  wait_until_named(portal);
  DesktopColorScheme scheme(listener(), client_);
  wait_for(1);
  portal.change(2);
  wait_for(2);
  portal.change(0);
  wait_for(3);
  EXPECT_EQ(heard, (std::vector<std::optional<std::uint32_t>>{1u, 2u, 0u}));
}

TEST_F(DesktopColorSchemeTest, ReadsAnOlderPortalThatKnowsOnlyRead) {
  FakePortal portal(service_, 1, /*old=*/true);
  wait_until_named(portal);
  DesktopColorScheme scheme(listener(), client_);
  wait_for(1);
  EXPECT_EQ(heard, (std::vector<std::optional<std::uint32_t>>{1u}));
}

TEST_F(DesktopColorSchemeTest, WithoutAPortalNothingIsHeard) {
  DesktopColorScheme scheme(listener(), client_);
  wait_for_earlier_answers();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace quillmar::platform
