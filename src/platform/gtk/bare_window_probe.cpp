// The floor for the program's start-up and memory: a bare GTK window with a
// web view, the same asset scheme and window size, the same drawing policy
// and a tiny page, with nothing of the program's own. The shell benchmark
// starts it beside the program and reports the program against it.
//
//   bare_window_probe [profile folder]

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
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
    "<script type=\"module\">document.body.textContent = \"ready\";</script>"
    "</head><body></body></html>";

std::optional<ServedAsset> tiny_page(std::string_view path) {
  if (path != "/index.html") return std::nullopt;
  return ServedAsset{"text/html", std::vector<std::uint8_t>(kPage.begin(), kPage.end())};
}

// The web context and the session live as long as the process, like the
// program's own.
struct Probe {
  quillmar::platform::RenderPolicy policy;
  std::optional<std::string> profile;
  quillmar::GObjectPtr<WebKitWebContext> context;
  quillmar::GObjectPtr<WebKitNetworkSession> session;
};

void activate(GtkApplication* app, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe->context.reset(webkit_web_context_new());
  quillmar::platform::register_asset_scheme(probe->context.get(), "quillmar", "app", tiny_page);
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
  Probe probe{quillmar::platform::choose_render_policy(), std::nullopt, nullptr, nullptr};
  if (argc > 1) probe.profile = argv[1];
  quillmar::GObjectPtr<GtkApplication> app(gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE));
  g_signal_connect(app.get(), "activate", G_CALLBACK(activate), &probe);
  char name[] = "bare_window_probe";
  char* args[] = {name, nullptr};
  return g_application_run(G_APPLICATION(app.get()), 1, args);
}
