#include "src/shell/run.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "art/agent_process.h"
#include "config/app_context.h"
#include "src/platform/desktop_shell.h"
#include "src/platform/http_client.h"
#include "src/platform/known_folders.h"
#include "src/platform/process_restart.h"
#include "src/platform/sized_thread.h"
#include "src/platform/thread_pool.h"
#include "src/shell/call_gate.h"
#include "src/shell/command_router.h"
#include "src/shell/facilities.h"
#include "src/shell/setup_app.h"
#include "src/shell/updater_facility.h"
#include "src/update/updater.h"

namespace quillmar::shell {

namespace {

constexpr int kStartFailure = 101;
constexpr std::size_t kContextStack = 8 * 1024 * 1024;
// Bounds how many agent runs and probes proceed at once.
constexpr std::size_t kBlockingThreads = 16;

void fail(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// The program cannot start at all: the one line its user is meant to read.
void cannot_start(const std::string& why) { fail("quillmar を起動できませんでした: " + why); }

// Start-up gives up: the message goes to the standard error stream with the
// place in the program that stopped, so a report shows which step failed.
void stop(const std::string& message,
          std::source_location where = std::source_location::current()) {
  std::string_view file = where.file_name();
  if (const auto src = file.rfind("/src/"); src != std::string_view::npos) {
    file.remove_prefix(src + 1);
  }
  fail("quillmar stopped at " + std::string(file) + ":" + std::to_string(where.line()) + ":\n" +
       message);
}

// Step one: the application context, built on a thread of its own with an
// 8 MiB stack and joined at once, so nothing runs beside it. The own thread
// gives the builder the same stack on every platform, whatever the main
// thread was given (1 MiB on Windows, the user's limit here), and a failure
// in it ends start-up with its own message.
std::optional<config::AppContext> build_context() {
  std::optional<config::ContextResult> place;
  std::string failure;
  // The record moves into the context; nothing keeps another copy.
  config::AssetRecord record = config::embedded_asset_record();
  auto started = platform::run_on_thread_with_stack(kContextStack, "app-context", [&] {
    try {
      config::build_context_on_thread(place, std::move(record));
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "unknown failure";
    }
  });
  if (!started) {
    stop("unable to create thread with 8MiB stack: " + started.error());
    return std::nullopt;
  }
  if (place && place->ok()) return std::move(*place).value();
  if (place && !place->ok()) failure = place->error().message;
  if (!failure.empty()) fail("the context thread failed: " + failure);
  fail("the generated application context failed during creation");
  return std::nullopt;
}

// How a test started the program: `--automation` when a WebDriver drives it,
// and `--print-to=<file>` to print into that PDF file with no dialog (the web
// view ignores printing while a WebDriver controls it, so print tests run
// the program without one).
struct TestOptions {
  bool automation = false;
  std::optional<std::filesystem::path> print_to;
};

TestOptions test_options(const std::vector<std::string>& arguments) {
  TestOptions options;
  constexpr std::string_view kPrintTo = "--print-to=";
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    options.automation |= argument == "--automation";
    if (argument.starts_with(kPrintTo) && argument.size() > kPrintTo.size()) {
      options.print_to = std::filesystem::path(argument.substr(kPrintTo.size()));
    }
  }
  return options;
}

platform::ShellSpec shell_spec(const config::AppContext& context,
                               const platform::KnownFolders& folders, const TestOptions& options) {
  const config::WindowConfig& window = context.config.windows.front();
  platform::ShellSpec spec;
  spec.app_name = context.config.product_name;
  const config::SemVer& version = context.package.version;
  spec.version = platform::VersionNumbers{version.major, version.minor, version.patch};
  spec.icon_name = context.config.identifier;
  spec.window = platform::WindowSpec{
      window.label,
      window.title,
      "/" + window.url,
      static_cast<int>(window.size.width),
      static_cast<int>(window.size.height),
      static_cast<int>(window.min_size.width),
      static_cast<int>(window.min_size.height),
  };
  spec.assets = [&context](std::string_view path) -> std::optional<platform::ServedAsset> {
    auto asset = context.assets.get(path);
    if (!asset) return std::nullopt;
    return platform::ServedAsset{std::string(asset->mime_type), std::move(asset->bytes)};
  };
  // The web view's profile (local storage among it) stays on this machine.
  if (auto local = folders.resolve(platform::KnownFolder::kLocalAppData)) {
    spec.web_profile_dir = *local / context.config.identifier;
  }
  spec.automation = options.automation;
  spec.print_to_pdf = options.print_to;
  for (const auto folder : {platform::KnownFolder::kDocuments, platform::KnownFolder::kProfile}) {
    if (auto found = folders.resolve(folder)) spec.print_folders.push_back(*found);
  }
  return spec;
}

void apply_test_setup(config::AppContext& context, const TestUpdateSetup& setup) {
  if (auto version = config::parse_semver(setup.version)) {
    context.config.version = setup.version;
    context.package.version = *version;
  }
  context.config.updater.endpoints = {setup.endpoint_template};
  context.config.updater.pubkey = setup.pubkey;
}

std::shared_ptr<UpdaterFacility> make_updater(const config::AppContext& context,
                                              const std::filesystem::path& program,
                                              const app_state::AppHandle& app,
                                              platform::DesktopShell& desktop,
                                              const std::optional<TestUpdateSetup>& test_setup) {
  const config::UpdaterConfig& config = context.config.updater;
  update::UpdaterSettings settings{
      .endpoint_template = config.endpoints.empty() ? "" : config.endpoints.front(),
      .pubkey = config.pubkey,
      .current_version = context.config.version,
      .user_agent = context.config.product_name + "/" + context.config.version,
      .allow_loopback_http = test_setup.has_value(),
  };
  if (test_setup && test_setup->download_deadline) {
    settings.download_deadline = *test_setup->download_deadline;
  }
  auto updater =
      std::make_shared<update::Updater>(std::move(settings), platform::make_http_client());
  return UpdaterFacility::make(std::move(updater), program,
                               {app.pool, app.main_thread, desktop.channels()});
}

}  // namespace

int run(int argc, char** argv, const std::optional<TestUpdateSetup>& test_setup) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const TestOptions options = test_options(arguments);
  // Read before anything can replace the file: restarting after an update
  // starts the file now at this path.
  auto program = platform::running_program_path();
  if (!program) {
    cannot_start(program.error());
    return kStartFailure;
  }

  std::optional<config::AppContext> context = build_context();
  if (!context) return kStartFailure;
  if (test_setup) apply_test_setup(*context, *test_setup);

  const auto folders = platform::make_known_folders();
  auto shell = platform::make_desktop_shell(shell_spec(*context, *folders, options));
  if (!shell) {
    cannot_start(shell.error());
    return kStartFailure;
  }
  platform::DesktopShell& desktop = **shell;
  // The guard of the agents' groups is a fork of this process: started now,
  // before the window and its web view fill memory, it keeps little of it.
  // Not before the shell: a program that cannot open its display has no use
  // for it, and its fork at the start made the sanitizer build's leak check
  // of that early end fail most times.
  art::start_agent_guard();

  app_state::AppHandle app{context->config.identifier, std::make_shared<app_state::StateRegistry>(),
                           folders, std::make_shared<platform::ThreadPool>(kBlockingThreads),
                           desktop.main_thread()};
  bool restart = false;
  Facilities facilities{context->config.product_name,
                        context->config.version,
                        context->config.identifier,
                        desktop.version(),
                        [&] {
                          restart = true;
                          desktop.quit(0);
                        },
                        make_updater(*context, *program, app, desktop, test_setup)};
  Router router{context->permissions, facilities, app};
  CallGate gate([&router](platform::CommandCall call) { route_call(router, std::move(call)); });

  // The data folder and the event store are opened off the main thread, so
  // that a slow disk delays neither the window nor the page (whose web
  // process waits on the main thread). The page's calls wait at the gate
  // until the shared state is there; a failure ends the process as before.
  std::jthread setup_worker([&app, &gate, &desktop] {
    auto ready = setup_app(app);
    app.main_thread->post([&gate, &desktop, ready = std::move(ready)] {
      if (ready) {
        gate.open();
        return;
      }
      stop("quillmar: the application could not be set up: " + ready.error());
      desktop.quit(kStartFailure);
    });
  });

  const int code = desktop.run(
      [&]() -> Result<Unit, std::string> {
        context->assets.setup();
        return Unit{};
      },
      [&gate](platform::CommandCall call) { gate.call(std::move(call)); });
  // However the program ends, the agents it started end with it, and with
  // them whatever they started.
  art::end_agent_groups();
  setup_worker.join();

  if (restart && code == 0) {
    if (auto started = platform::start_new_copy(*program, arguments); !started) {
      fail("quillmar could not start again: " + started.error());
    }
  }
  return code;
}

}  // namespace quillmar::shell
