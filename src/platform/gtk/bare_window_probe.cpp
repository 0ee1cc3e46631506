// The floor for the program's start-up and memory: a bare GTK window with a
// web view, the same asset scheme and window size, the same drawing policy
// and a tiny page, with nothing of the program's own. The tiny page's script
// sets the same mark as the program's first statement, so both starts end at
// the same moment: the page's first script beginning to run. The shell benchmark
// starts it beside the program and reports the program against it.
//
// Given a page folder, it serves the files there instead of the tiny page:
// the benchmark hands it a copy of the program's first screen without its
// script, to show what drawing that document costs by itself.
//
//   bare_window_probe [profile folder [page folder]]

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "base/glib_ptr.h"
#include "src/platform/gtk/asset_scheme.h"
#include "src/platform/gtk/render_policy.h"

namespace {

using quillmar::platform::ServedAsset;

constexpr std::string_view kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>probe</title>"
    "<script type=\"module\">performance.mark(\"quillmar:script-start\");"
    "document.body.textContent = \"ready\";</script>"
    "</head><body></body></html>";

std::optional<ServedAsset> tiny_page(std::string_view path) {
  if (path != "/index.html") return std::nullopt;
  return ServedAsset{"text/html", std::vector<std::uint8_t>(kPage.begin(), kPage.end())};
}

std::string_view mime_type_of(std::string_view path) {
  const auto ends_with = [&](std::string_view suffix) { return path.ends_with(suffix); };
  if (ends_with(".html")) return "text/html";
  if (ends_with(".css")) return "text/css";
  if (ends_with(".js")) return "text/javascript";
  if (ends_with(".woff2")) return "font/woff2";
  if (ends_with(".svg")) return "image/svg+xml";
  if (ends_with(".png")) return "image/png";
  return "application/octet-stream";
}

// A file of `folder` by its path below it; nothing outside the folder.
std::optional<ServedAsset> file_in(const std::filesystem::path& folder, std::string_view path) {
  const std::filesystem::path relative = std::filesystem::path(path).relative_path();
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  std::ifstream file(folder / relative, std::ios::binary);
  if (!file) return std::nullopt;
  return ServedAsset{std::string(mime_type_of(path)),
                     std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {})};
}

// The web context and the session live as long as the process, like the
// program's own.
struct Probe {
  quillmar::platform::RenderPolicy policy;
  std::optional<std::string> profile;
  std::optional<std::filesystem::path> page_folder;
  quillmar::GObjectPtr<WebKitWebContext> context;
  quillmar::GObjectPtr<WebKitNetworkSession> session;
};

void activate(GtkApplication* app, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe->context.reset(webkit_web_context_new());
  quillmar::platform::AssetLookup pages = tiny_page;
  if (probe->page_folder) {
    pages = [folder = *probe->page_folder](std::string_view path) { return file_in(folder, path); };
  }
  quillmar::platform::register_asset_scheme(probe->context.get(), "quillmar", "app", pages);
  if (probe->profile) {
    probe->session.reset(
        webkit_network_session_new(probe->profile->c_str(), (*probe->profile + "/cache").c_str()));
  }
  WebKitNetworkSession* session =
      probe->session ? probe->session.get() : webkit_network_session_get_default();
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", probe->context.get(),
                                   "network-session", session, nullptr));
  if (probe->policy == quillmar::platform::RenderPolicy::kSoftware) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_default_size(window, 1320, 860);
  gtk_window_set_child(window, GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "quillmar://app/index.html");
  gtk_window_present(window);
}

}  // namespace

int main(int argc, char** argv) {
  Probe probe{quillmar::platform::choose_render_policy(), std::nullopt, std::nullopt, nullptr,
              nullptr};
  if (argc > 1) probe.profile = argv[1];
  if (argc > 2) probe.page_folder = argv[2];
  quillmar::GObjectPtr<GtkApplication> app(gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE));
  g_signal_connect(app.get(), "activate", G_CALLBACK(activate), &probe);
  char name[] = "bare_window_probe";
  char* args[] = {name, nullptr};
  return g_application_run(G_APPLICATION(app.get()), 1, args);
}
