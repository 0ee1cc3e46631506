#include "src/platform/gtk/gtk_shell.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/glib_ptr.h"
#include "src/platform/gtk/asset_scheme.h"
#include "src/platform/gtk/bridge_script.h"
#include "src/platform/gtk/glib_main_thread.h"
#include "src/platform/gtk/render_policy.h"
#include "src/platform/gtk/reply_responder.h"
#include "src/platform/gtk/sheet_printing.h"
#include "src/platform/linux/desktop_color_scheme.h"
#include "src/platform/linux/end_signals.h"
#include "src/platform/page_policy.h"
#include "src/platform/print_end.h"

extern "C" void quillmar_window_icon_register_resource(void);

namespace quillmar::platform {

namespace {

constexpr const char* kMessageHandler = "quillmar";
// The script world of the message handler and its relay: neither the page's
// own scripts nor any frame can reach into it.
constexpr const char* kBridgeWorld = "quillmar-bridge";

std::string page_prefix() { return std::string(kAssetScheme) + "://" + kAssetHost + "/"; }

bool is_own_page(const char* uri) {
  return uri != nullptr && std::string_view(uri).starts_with(page_prefix());
}

// The editing items a text field's menu keeps; everything else is dropped,
// and elsewhere no menu is shown.
bool is_editing_action(WebKitContextMenuAction action) {
  return action == WEBKIT_CONTEXT_MENU_ACTION_CUT || action == WEBKIT_CONTEXT_MENU_ACTION_COPY ||
         action == WEBKIT_CONTEXT_MENU_ACTION_PASTE ||
         action == WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the program";
  }
  return "ended";
}

void report(const std::string& text) {
  std::fprintf(stderr, "quillmar: %s\n", text.c_str());
  std::fflush(stderr);
}

class GtkShell final : public DesktopShell {
 public:
  GtkShell(ShellSpec spec, RenderPolicy render)
      : spec_(std::move(spec)),
        render_(render),
        main_thread_(std::make_shared<GlibMainThread>()),
        channels_(PageChannels::make(main_thread_)) {}

  ~GtkShell() override {
    // Sends still on their way find no page once the shell is gone.
    channels_->attach({});
    if (GtkSettings* settings = gtk_settings_get_default()) {
      g_signal_handlers_disconnect_by_data(settings, this);
    }
    if (view_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    }
  }

  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  int run(ReadyHook on_ready, CommandHandler on_command) override {
    on_ready_ = std::move(on_ready);
    on_command_ = std::move(on_command);
    // One window per process; a second start is a second, independent copy.
    GObjectPtr<GtkApplication> app(gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE));
    app_ = app.get();
    g_signal_connect(app_, "activate", G_CALLBACK(+[](GtkApplication*, gpointer self) {
                       static_cast<GtkShell*>(self)->activate();
                     }),
                     this);
    // Asked to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT), the program ends as
    // when its window is closed, so that what the program does at its end is
    // done then too. Without the pipe the signals keep their usual effect.
    // They stay caught, and are only noted, until the shell is gone at the
    // program's very end: a second request while the program ends its agents
    // (a closed terminal's SIGHUP comes from the terminal and again from its
    // shell) would otherwise kill it there.
    if (!end_signals_) {
      auto caught = EndSignals::catch_them();
      if (caught) {
        end_signals_ = std::move(*caught);
      } else {
        report(caught.error());
      }
    }
    guint end_watch = 0;
    if (end_signals_) {
      end_watch = g_unix_fd_add(
          end_signals_->fd(), G_IO_IN,
          +[](gint, GIOCondition, gpointer self) -> gboolean {
            auto* shell = static_cast<GtkShell*>(self);
            while (shell->end_signals_->take() != 0) {
            }
            shell->quit(0);
            return G_SOURCE_CONTINUE;
          },
          this);
    }
    // The program takes no command-line options of GTK's; only the name.
    char program[] = "quillmar";
    char* argv[] = {program, nullptr};
    const int status = g_application_run(G_APPLICATION(app_), 1, argv);
    if (end_watch != 0) g_source_remove(end_watch);
    app_ = nullptr;
    if (exit_code_) return *exit_code_;
    return status;
  }

  void quit(int exit_code) override {
    if (!exit_code_) exit_code_ = exit_code;
    if (app_ != nullptr) g_application_quit(G_APPLICATION(app_));
    close_dialogs();
  }

  std::shared_ptr<MainThread> main_thread() override { return main_thread_; }

  std::shared_ptr<PageChannels> channels() override { return channels_; }

  std::string version() const override {
    return "GTK " + std::to_string(gtk_get_major_version()) + "." +
           std::to_string(gtk_get_minor_version()) + "." + std::to_string(gtk_get_micro_version()) +
           ", WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
  }

 private:
  static void open_external(const char* uri) {
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
  }

  // A dialog of the window, such as the print dialog, runs an event loop of
  // its own inside the program's, which cannot end before that one does: so
  // a program asked to end while one is open closes it, as a person would.
  void close_dialogs() {
    if (window_ == nullptr) return;
    std::vector<GObjectPtr<GtkWindow>> dialogs;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
      GObjectPtr<GtkWindow> toplevel(GTK_WINDOW(g_list_model_get_item(toplevels, i)));
      if (gtk_window_get_transient_for(toplevel.get()) == window_) {
        dialogs.push_back(std::move(toplevel));
      }
    }
    // Closed after the walk: each close changes the list of toplevels.
    for (const auto& dialog : dialogs) gtk_window_close(dialog.get());
  }

  void activate() {
    if (window_ != nullptr) return;
    follow_color_scheme();
    create_web_context();
    create_window();
    // The hook has reported its failure; the window goes with the process.
    if (!on_ready_()) quit(101);
  }

  void create_web_context() {
    context_.reset(webkit_web_context_new());
    if (spec_.automation) {
      // Must be allowed before any view of this context exists.
      webkit_web_context_set_automation_allowed(context_.get(), TRUE);
      g_signal_connect(
          context_.get(), "automation-started",
          G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
            static_cast<GtkShell*>(self)->automation_started(session);
          }),
          this);
    }
    register_asset_scheme(context_.get(), kAssetScheme, kAssetHost, spec_.assets);

    if (spec_.web_profile_dir) {
      const std::string data = spec_.web_profile_dir->string();
      const std::string cache = (*spec_.web_profile_dir / "cache").string();
      session_.reset(webkit_network_session_new(data.c_str(), cache.c_str()));
    }

    content_.reset(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_.get(), kMessageHandler, kBridgeWorld);
    g_signal_connect(content_.get(), "script-message-with-reply-received::quillmar",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                       static_cast<GtkShell*>(self)->page_called(message, reply);
                       return TRUE;
                     }),
                     this);
    // Both scripts go into the app's own top-level page only: the bridge into
    // the page's world, its relay into the handler's.
    const std::string own_pages = page_prefix() + "*";
    const char* allow_list[] = {own_pages.c_str(), nullptr};
    const std::string bridge(bridge_script());
    const std::string relay(bridge_relay_script());
    WebKitUserScript* scripts[] = {
        webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr),
        webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                         allow_list, nullptr),
    };
    for (WebKitUserScript* script : scripts) {
      webkit_user_content_manager_add_script(content_.get(), script);
      webkit_user_script_unref(script);
    }
  }

  void create_window() {
    WebKitNetworkSession* session =
        session_ ? session_.get() : webkit_network_session_get_default();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                         "network-session", session, "user-content-manager",
                                         content_.get(), "is-controlled-by-automation",
                                         spec_.automation ? TRUE : FALSE, nullptr));
    // A test driver's capture of the view never completes while the view
    // does not accelerate (WebKitGTK 2.50), so automated runs keep the default.
    if (render_ == RenderPolicy::kSoftware && !spec_.automation) {
      webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    // The window owns the view; once it is gone, nothing reaches for it.
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    channels_->attach([this](const std::string& script) { run_in_own_page(script); });
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_COMMITTED) {
                         static_cast<GtkShell*>(self)->channels_->page_replaced();
                       }
                     }),
                     this);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                       return static_cast<GtkShell*>(self)->decide_policy(decision, type);
                     }),
                     this);
    g_signal_connect(
        view_, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer) -> GtkWidget* {
          const char* uri =
              webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
          if (uri != nullptr && judge_navigation(uri, page_prefix(), NavigationStart::kNewWindow,
                                                 false) == NavigationVerdict::kOpenOutside) {
            open_external(uri);
          }
          return nullptr;  // never a second view of the app
        }),
        nullptr);
    g_signal_connect(
        view_, "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit,
                       gpointer) -> gboolean { return trim_context_menu(menu, hit); }),
        nullptr);
    g_signal_connect(
        view_, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
          static_cast<GtkShell*>(self)->page_died(reason);
        }),
        this);

    window_ = GTK_WINDOW(gtk_application_window_new(app_));
    gtk_window_set_title(window_, spec_.window.title.c_str());
    set_icon();
    gtk_window_set_default_size(window_, spec_.window.width, spec_.window.height);
    gtk_widget_set_size_request(GTK_WIDGET(window_), spec_.window.min_width,
                                spec_.window.min_height);
    gtk_window_set_child(window_, GTK_WIDGET(view_));
    connect_sheet_printing(view_, SheetPrinting{window_, spec_.print_to_pdf, spec_.print_folders,
                                                spec_.app_name, [this](const std::string& reason) {
                                                  run_in_own_page(print_failed_script(reason));
                                                }});
    // Start the page, and with it the web process, before the window is
    // shown, so that both come up side by side.
    load_own_page();
    gtk_window_present(window_);
  }

  // The web view answers prefers-color-scheme from GTK's dark preference,
  // which does not follow the desktop by itself: keep it in step with the
  // desktop's setting, and with the GTK theme where there is no such setting.
  void follow_color_scheme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    // GTK's own dark preference as the user set it, before it is kept in step.
    gboolean user_dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &user_dark, nullptr);
    gtk_prefers_dark_ = user_dark != FALSE;
    g_signal_connect(settings, "notify::gtk-theme-name",
                     G_CALLBACK(+[](GtkSettings*, GParamSpec*, gpointer self) {
                       static_cast<GtkShell*>(self)->apply_color_scheme();
                     }),
                     this);
    desktop_scheme_reader_ =
        std::make_unique<DesktopColorScheme>([this](std::optional<std::uint32_t> scheme) {
          desktop_scheme_ = scheme;
          apply_color_scheme();
        });
    apply_color_scheme();
  }

  void apply_color_scheme() {
    GtkSettings* settings = gtk_settings_get_default();
    char* theme_name = nullptr;
    g_object_get(settings, "gtk-theme-name", &theme_name, nullptr);
    const GCharPtr theme(theme_name);
    const gboolean dark =
        prefers_dark(desktop_scheme_, theme ? theme.get() : "", gtk_prefers_dark_) ? TRUE : FALSE;
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    if (current != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
  }

  void load_own_page() {
    webkit_web_view_load_uri(view_, (page_prefix() + spec_.window.page.substr(1)).c_str());
  }

  // A desktop studio offers the editing items in text fields, and no menu
  // elsewhere: back, forward and reload would only lose the page's work.
  static gboolean trim_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
    if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
    // A copy of the list, since removing an item changes the menu's own.
    const std::unique_ptr<GList, decltype(&g_list_free)> items(
        g_list_copy(webkit_context_menu_get_items(menu)), &g_list_free);
    for (GList* item = items.get(); item != nullptr; item = item->next) {
      auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
      if (!is_editing_action(webkit_context_menu_item_get_stock_action(entry))) {
        webkit_context_menu_remove(menu, entry);
      }
    }
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
  }

  // The studio comes back on its own when its web process dies, rather than
  // leaving a blank window; what the page held in memory is lost with it.
  void page_died(WebKitWebProcessTerminationReason reason) {
    if (exit_code_ || view_ == nullptr) return;
    std::string text = std::string("the page's web process ") + termination_text(reason);
    if (!revival_.revive(PageRevival::Clock::now())) {
      report(text + "; it keeps ending, so the page is not shown again");
      return;
    }
    report(text + "; showing the studio again");
    load_own_page();
  }

  // The application's own icon, compiled in; the icon theme finds it under
  // the application's identifier.
  void set_icon() {
    [[maybe_unused]] static const bool registered = [] {
      quillmar_window_icon_register_resource();
      return true;
    }();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(display),
                                     "/app/quillmar/icons");
    gtk_window_set_icon_name(window_, spec_.icon_name.c_str());
  }

  // The app has one window and one view, which always shows the app's own
  // pages. Web and mail links the user clicks, or that the page opens in a new
  // window, go to the system's browser or mail program; every other load
  // elsewhere, and every frame from elsewhere, is refused.
  gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    NavigationStart start = NavigationStart::kOther;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      start = NavigationStart::kNewWindow;
    } else if (webkit_navigation_action_get_navigation_type(action) ==
               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
      start = NavigationStart::kLinkClick;
    }
    switch (judge_navigation(uri != nullptr ? uri : "", page_prefix(), start, spec_.automation)) {
      case NavigationVerdict::kAllow:
        return FALSE;
      case NavigationVerdict::kOpenOutside:
        open_external(uri);
        break;
      case NavigationVerdict::kRefuse:
        break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // Channel messages go only to the app's own page, never to one it did not serve.
  void run_in_own_page(const std::string& script) {
    if (view_ == nullptr || !is_own_page(webkit_web_view_get_uri(view_))) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void page_called(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto call = read_posted_call(message, reply);
    if (!call) {
      const nlohmann::json envelope = {{"err", "the shell cannot read the call: " + call.error()}};
      reply_with_text(reply, envelope.dump());
      return;
    }
    call->window_label = spec_.window.label;
    // The handler is reachable from the app's own top-level page only; this
    // also refuses a call that was on its way while the view was navigating.
    call->local_origin = is_own_page(webkit_web_view_get_uri(view_));
    on_command_(std::move(*call));
  }

  void automation_started(WebKitAutomationSession* session) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, spec_.app_name.c_str());
    const VersionNumbers& version = spec_.version;
    webkit_application_info_set_version(info, version.major, version.minor, version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                       return static_cast<GtkShell*>(self)->view_;
                     }),
                     this);
  }

  ShellSpec spec_;
  RenderPolicy render_;
  std::shared_ptr<GlibMainThread> main_thread_;
  std::shared_ptr<PageChannels> channels_;
  ReadyHook on_ready_;
  CommandHandler on_command_;
  GtkApplication* app_ = nullptr;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitNetworkSession> session_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;    // owned by GTK
  WebKitWebView* view_ = nullptr;  // owned by the window
  std::optional<int> exit_code_;
  std::unique_ptr<EndSignals> end_signals_;  // from the first run on
  PageRevival revival_;
  std::optional<std::uint32_t> desktop_scheme_;
  bool gtk_prefers_dark_ = false;
  std::unique_ptr<DesktopColorScheme> desktop_scheme_reader_;
};

}  // namespace

Result<std::unique_ptr<DesktopShell>, std::string> make_desktop_shell(ShellSpec spec) {
  const RenderPolicy render = choose_render_policy();
  if (!gtk_init_check()) {
    const char* display = g_getenv("DISPLAY");
    return Err(std::string("cannot open the display") +
               (display != nullptr ? std::string(" ") + display : std::string()));
  }
  return std::unique_ptr<DesktopShell>(std::make_unique<GtkShell>(std::move(spec), render));
}

}  // namespace quillmar::platform
