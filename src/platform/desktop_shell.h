#pragma once

// The desktop shell as the program sees it: one window with a web view that
// shows the embedded page, a command bridge from that page, and the main
// thread's event loop. A platform back end implements it (GTK + WebKitGTK on
// Linux); the program's own logic lives above this seam.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "src/platform/channel.h"
#include "src/platform/command_bridge.h"
#include "src/platform/main_thread.h"

namespace quillmar::platform {

struct WindowSpec {
  std::string label;
  std::string title;
  std::string page;  // path of the page inside the embedded assets, e.g. "/index.html"
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// One embedded file as the asset protocol serves it.
struct ServedAsset {
  std::string mime_type;
  std::vector<std::uint8_t> bytes;
};

// Looks up an embedded file by its exact path ("/index.html"); nothing when
// there is no such file. Called on the main thread.
using AssetLookup = std::function<std::optional<ServedAsset>(std::string_view path)>;

// The program's version as numbers, read once by the caller.
struct VersionNumbers {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
};

struct ShellSpec {
  std::string app_name;
  VersionNumbers version;
  std::string icon_name;  // the application's identifier names its icon
  WindowSpec window;
  AssetLookup assets;
  // Where the web view keeps its profile (local storage, caches); nothing
  // leaves the web view on its own default folder.
  std::optional<std::filesystem::path> web_profile_dir;
  // Started by a WebDriver for automated testing: the web view is offered
  // to the automation session. Never set in ordinary runs.
  bool automation = false;
  // Tests only: the page's prints go straight into this PDF file, with no
  // dialog. Ordinary runs show the print dialog.
  std::optional<std::filesystem::path> print_to_pdf;
  // The print dialog proposes a PDF in the first of these folders that
  // exists: the user's documents folder, then the home folder.
  std::vector<std::filesystem::path> print_folders;
};

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;

  // Called once on the main thread after the window exists and has started
  // loading its page; an error ends the event loop with exit code 101 (the
  // hook itself reports what failed).
  using ReadyHook = std::function<Result<Unit, std::string>()>;
  // Receives every call from the page, on the main thread.
  using CommandHandler = std::function<void(CommandCall)>;

  // Runs the event loop until the window is closed, `quit` is called or the
  // program is asked to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) and returns
  // the exit code: 0
  // when the window was closed or the program was asked to end.
  virtual int run(ReadyHook on_ready, CommandHandler on_command) = 0;

  // Ends the event loop with `exit_code`; callable on the main thread.
  virtual void quit(int exit_code) = 0;

  virtual std::shared_ptr<MainThread> main_thread() = 0;

  // The channels of the page the window shows, for commands that stream
  // events to it.
  virtual std::shared_ptr<PageChannels> channels() = 0;

  // The shell's own version, e.g. of its windowing and web view libraries.
  virtual std::string version() const = 0;
};

// Opens the display and prepares this platform's shell; no window exists
// yet. Fails with a description when the windowing system cannot be reached.
Result<std::unique_ptr<DesktopShell>, std::string> make_desktop_shell(ShellSpec spec);

}  // namespace quillmar::platform
