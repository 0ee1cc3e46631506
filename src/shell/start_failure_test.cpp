// The program as built, started where no window can open: what its user reads
// on the standard error stream and the exit code a caller sees.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "base/glib_ptr.h"

namespace quillmar {
namespace {

struct Ended {
  int code = -1;
  std::string err;
};

Ended run_without_display() {
  const GObjectPtr<GSubprocessLauncher> launcher(
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                              G_SUBPROCESS_FLAGS_STDERR_PIPE)));
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    g_subprocess_launcher_unsetenv(launcher.get(), name);
  }
  // Without WAYLAND_DISPLAY the Wayland client still tries "wayland-0" in the
  // runtime folder, so on a desktop session the window would open and the run
  // never end: only X11 is allowed, and it has no display to open.
  g_subprocess_launcher_setenv(launcher.get(), "GDK_BACKEND", "x11", TRUE);
  // Only what fontconfig seems to leak on Pango's font thread is passed over
  // (see the file for why), and silently: the check reads the whole stream.
  const char* lsan = g_getenv("LSAN_OPTIONS");
  const std::string lsan_options =
      (lsan != nullptr && *lsan != '\0' ? std::string(lsan) + ":" : "") +
      "print_suppressions=0:suppressions=" + QUILLMAR_LSAN_SUPPRESSIONS;
  g_subprocess_launcher_setenv(launcher.get(), "LSAN_OPTIONS", lsan_options.c_str(), TRUE);
  const char* argv[] = {QUILLMAR_PROGRAM, nullptr};
  GError* raw = nullptr;
  const GObjectPtr<GSubprocess> process(g_subprocess_launcher_spawnv(launcher.get(), argv, &raw));
  const GErrorPtr spawn_error(raw);
  if (!process) {
    ADD_FAILURE() << spawn_error->message;
    return {};
  }
  GBytes* raw_err = nullptr;
  const bool communicated =
      g_subprocess_communicate(process.get(), nullptr, nullptr, nullptr, &raw_err, &raw);
  const GBytesPtr err(raw_err);
  const GErrorPtr wait_error(raw);
  if (!communicated) {
    ADD_FAILURE() << wait_error->message;
    return {};
  }
  Ended ended;
  if (g_subprocess_get_if_exited(process.get())) {
    ended.code = g_subprocess_get_exit_status(process.get());
  }
  if (err) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(err.get(), &size));
    ended.err.assign(bytes, size);
  }
  return ended;
}

TEST(StartFailure, SaysOnOneLineThatTheProgramCouldNotStartAndEndsWith101) {
  const Ended ended = run_without_display();
  EXPECT_EQ(ended.code, 101);
  EXPECT_EQ(ended.err, "quillmar を起動できませんでした: cannot open the display\n");
}

}  // namespace
}  // namespace quillmar
