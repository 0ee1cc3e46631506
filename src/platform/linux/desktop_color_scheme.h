#pragma once

// The desktop's colour-scheme preference, read from the settings portal
// (org.freedesktop.portal.Settings, key org.freedesktop.appearance
// color-scheme) and followed as it changes.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "base/glib_ptr.h"

namespace quillmar::platform {

class DesktopColorScheme {
 public:
  // Called on the main context whenever the preference is learnt or changes:
  // 0 no preference, 1 dark, 2 light; nothing when the value is not a number.
  using Listener = std::function<void(std::optional<std::uint32_t>)>;

  // Starts reading on `connection`, or on the session bus when none is given
  // and one is running; without a bus or a portal the listener hears nothing
  // and the caller keeps to its fallback.
  explicit DesktopColorScheme(Listener listener, GDBusConnection* connection = nullptr);
  ~DesktopColorScheme();
  DesktopColorScheme(const DesktopColorScheme&) = delete;
  DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

 private:
  void start(GDBusConnection* connection);
  void read(const char* method);
  void take(GVariant* value);

  Listener listener_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> connection_;
  guint subscription_ = 0;
  bool tried_read_ = false;
};

}  // namespace quillmar::platform
