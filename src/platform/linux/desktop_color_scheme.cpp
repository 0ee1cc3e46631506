/*
 * Reads the desktop's colour-scheme preference over D-Bus and reports every value it learns to the
 * listener. The constructor uses the given connection, or asks GLib for the session bus only when
 * one already exists. It then calls start, which subscribes to SettingChanged for the appearance
 * namespace and asks ReadOne once; an unknown-method answer leads to a single retry with Read. The
 * first answer and each later change both go through take. Every callback holds a raw `this`, so
 * the destructor cancels the shared cancellable to keep late bus and call replies away from a dead
 * object.
 */
#include "src/platform/linux/desktop_color_scheme.h"

#include <string>

namespace quillmar::platform {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// Whether a session bus can be reached without starting one: GLib would
// otherwise launch a bus of its own on a desktop that has none.
bool session_bus_present() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  // A set address decides on its own: an empty one means no bus. Only when it is unset is the bus
  // looked for as the socket `bus` under XDG_RUNTIME_DIR.
  if (address != nullptr) return *address != '\0';
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr &&
         g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(Listener listener, GDBusConnection* connection)
    : listener_(std::move(listener)), cancellable_(g_cancellable_new()) {
  if (connection != nullptr) {
    start(connection);
    return;
  }
  // With no bus there is no subscription and no call, so the listener is never called.
  if (!session_bus_present()) return;
  g_bus_get(
      G_BUS_TYPE_SESSION, cancellable_.get(),
      +[](GObject*, GAsyncResult* result, gpointer self) {
        // Cancelled (the reader is gone), or no bus after all.
        const GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
        if (bus) static_cast<DesktopColorScheme*>(self)->start(bus.get());
      },
      this);
}

DesktopColorScheme::~DesktopColorScheme() {
  // Replies still on their way find a cancelled call and touch nothing.
  g_cancellable_cancel(cancellable_.get());
  if (connection_ && subscription_ != 0) {
    g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
  }
}

void DesktopColorScheme::start(GDBusConnection* connection) {
  connection_.reset(G_DBUS_CONNECTION(g_object_ref(connection)));
  // The match filters on sender, path, interface and first argument (the namespace); the key is
  // checked in the handler. Subscribing before the first read lets a change made while that read
  // is pending still reach the listener.
  subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kPortal, kSettings, "SettingChanged", kPath, kNamespace,
      G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, const char*, const char*,
          GVariant* parameters, gpointer self) {
        const char* key = nullptr;
        GVariant* value = nullptr;
        // The namespace is skipped, the key is borrowed, and the value comes back owned, so `held`
        // releases it.
        g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
        const GVariantPtr held(value);
        if (g_strcmp0(key, kKey) == 0) static_cast<DesktopColorScheme*>(self)->take(value);
      },
      this, nullptr);
  read("ReadOne");
}

void DesktopColorScheme::read(const char* method) {
  g_dbus_connection_call(
      connection_.get(), kPortal, kPath, kSettings, method, g_variant_new("(ss)", kNamespace, kKey),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        GError* failure = nullptr;
        const GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure));
        const GErrorPtr error(failure);
        // A cancelled call means the destructor has run, so `self` must not be touched.
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        auto* self = static_cast<DesktopColorScheme*>(data);
        if (!reply) {
          // Portals before version 2 only know Read.
          if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) &&
              !self->tried_read_) {
            self->tried_read_ = true;
            self->read("Read");
          }
          return;
        }
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        const GVariantPtr held(value);
        self->take(value);
      },
      this);
}

void DesktopColorScheme::take(GVariant* value) {
  // The older Read answers the value inside one more variant.
  GVariantPtr inner(g_variant_ref(value));
  // For example, Read answers `(v)` holding `<<uint32 1>>`. After the `(v)` unpacking, one variant
  // level is left, and this loop strips it to 1, whatever the depth.
  while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) {
    inner.reset(g_variant_get_variant(inner.get()));
  }
  std::optional<std::uint32_t> scheme;
  if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
    scheme = g_variant_get_uint32(inner.get());
  }
  // Any value that is not a uint32 still reaches the listener, as nothing.
  listener_(scheme);
}

}  // namespace quillmar::platform
