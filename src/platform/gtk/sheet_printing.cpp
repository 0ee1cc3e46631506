#include "src/platform/gtk/sheet_printing.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/glib_ptr.h"
#include "src/platform/print_end.h"
#include "src/platform/print_sheet.h"

namespace quillmar::platform {

namespace {

// The page's last `@page` size in document order (the one the cascade
// applies), searched through nested rules such as `@media print`, and the
// page's title, which names the work being printed.
constexpr const char* kPrintQuery = R"JS((() => {
  let size = "";
  const visit = (rules) => {
    for (const rule of rules) {
      if (rule instanceof CSSPageRule) {
        const found = rule.style.getPropertyValue("size") || (/size:\s*([^;}]+)/.exec(rule.cssText) || [])[1];
        if (found) size = found.trim();
      } else if (rule.cssRules) {
        visit(rule.cssRules);
      }
    }
  };
  for (const sheet of document.styleSheets) {
    try { visit(sheet.cssRules); } catch { /* a sheet the page may not read */ }
  }
  return { size, title: document.title };
})())JS";

// Shared by the view and the prints under way, so either may go first.
struct Printing {
  SheetPrinting setup;
  bool busy = false;  // one print at a time; a second request meanwhile is dropped
};

// What the page said about the print it asked for.
struct PrintRequest {
  std::optional<SheetMm> sheet;
  std::string title;
};

// One print under way. It ends once, at the first of its operation's
// `failed` and `finished`; the operation is let go on a later turn of the
// loop, never from inside its own signal.
struct Job {
  std::shared_ptr<Printing> printing;
  GObjectPtr<WebKitPrintOperation> operation;
  std::filesystem::path partial;  // the PDF is written here, then moved into place
  bool through_dialog = false;
  PrintEnd end;
};

std::filesystem::path partial_name(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial += ".part";
  return partial;
}

void apply_sheet(WebKitPrintOperation* operation, const std::optional<SheetMm>& sheet) {
  if (!sheet) return;
  const SheetMm paper = paper_for_sheet(*sheet);
  const std::unique_ptr<GtkPaperSize, decltype(&gtk_paper_size_free)> size(
      gtk_paper_size_new_custom("quillmar-sheet", "quillmar", paper.width, paper.height,
                                GTK_UNIT_MM),
      &gtk_paper_size_free);
  GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
  gtk_page_setup_set_paper_size(setup.get(), size.get());
  gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup.get(), 0, GTK_UNIT_MM);
  webkit_print_operation_set_page_setup(operation, setup.get());
}

void to_pdf_file(WebKitPrintOperation* operation, const std::filesystem::path& partial) {
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  // The file printer is found by this name only.
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  GCharPtr uri(g_filename_to_uri(partial.c_str(), nullptr, nullptr));
  if (uri) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings.get());
}

// The dialog's file printer offers this file first.
void propose_file(WebKitPrintOperation* operation, const std::filesystem::path& file) {
  GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  if (!uri) return;  // a relative name: the dialog keeps its own proposal
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings.get());
}

bool is_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  return std::filesystem::is_directory(folder, ignored);
}

void release(Job* job) {
  g_signal_handlers_disconnect_by_data(job->operation.get(), job);
  job->printing->busy = false;
  g_idle_add_once(
      +[](gpointer data) { delete static_cast<Job*>(data); }, job);
}

// The print has ended: the PDF is put in place, or the failure is told (and
// shown in the window when a person printed through the dialog).
void conclude(Job* job) {
  const SheetPrinting& setup = job->printing->setup;
  std::optional<std::string> failure = job->end.failure();
  if (setup.pdf_file) {
    if (failure) {
      discard_partial_file(job->partial);
    } else {
      failure = place_printed_file(job->partial, *setup.pdf_file);
    }
  }
  if (failure) {
    std::fprintf(stderr, "%s\n", print_failure_line(setup.pdf_file, *failure).c_str());
    if (job->through_dialog && setup.show_failure) setup.show_failure(*failure);
  }
  release(job);
}

void finished(WebKitPrintOperation*, gpointer data) {
  Job* job = static_cast<Job*>(data);
  if (job->end.finished()) conclude(job);
}

void failed(WebKitPrintOperation*, GError* error, gpointer data) {
  Job* job = static_cast<Job*>(data);
  if (job->end.failed(error != nullptr && error->message != nullptr ? error->message : "")) {
    conclude(job);
  }
}

void print_on_sheet(WebKitWebView* view, std::shared_ptr<Printing> printing,
                    const PrintRequest& request) {
  auto* job = new Job{
      printing, GObjectPtr<WebKitPrintOperation>(webkit_print_operation_new(view)), {}, false, {}};
  WebKitPrintOperation* operation = job->operation.get();
  apply_sheet(operation, request.sheet);
  g_signal_connect(operation, "failed", G_CALLBACK(failed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(finished), job);
  const SheetPrinting& setup = printing->setup;
  if (setup.pdf_file) {
    job->partial = partial_name(*setup.pdf_file);
    to_pdf_file(operation, job->partial);
    webkit_print_operation_print(operation);
    return;
  }
  propose_file(operation, proposed_pdf_file(request.title, setup.fallback_name, setup.save_folders,
                                            is_folder));
  job->through_dialog = true;
  // The web view destroys its dialog once it has answered; but a dialog
  // closed with its window's close button has been destroyed by GTK already,
  // and destroying it again once it is gone crashed the program. Every window
  // opened while the dialog runs is held until then, so that the second
  // destroy finds a window and does nothing.
  std::vector<GObjectPtr<GtkWindow>> opened;
  GListModel* toplevels = gtk_window_get_toplevels();
  const gulong watch = g_signal_connect(
      toplevels, "items-changed",
      G_CALLBACK(+[](GListModel* list, guint position, guint, guint added, gpointer data) {
        auto* held = static_cast<std::vector<GObjectPtr<GtkWindow>>*>(data);
        for (guint i = position; i < position + added; ++i) {
          held->emplace_back(GTK_WINDOW(g_list_model_get_item(list, i)));
        }
      }),
      &opened);
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation, setup.parent);
  g_signal_handler_disconnect(toplevels, watch);
  // Nothing was printed and nothing is to be told.
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL && job->end.finished()) release(job);
}

// A string property of the page's answer; empty when it is not a string.
std::string text_property(JSCValue* answer, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(answer, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  GCharPtr text(jsc_value_to_string(value.get()));
  return text ? std::string(text.get()) : std::string();
}

void page_answered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Printing>> printing(
      static_cast<std::shared_ptr<Printing>*>(data));
  PrintRequest request;
  GError* failure = nullptr;
  GObjectPtr<JSCValue> answer(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &failure));
  // A page that cannot answer prints on the printer's paper, under the program's name.
  const GErrorPtr error(failure);
  if (!error && answer && jsc_value_is_object(answer.get())) {
    request.sheet = parse_sheet_size(text_property(answer.get(), "size"));
    request.title = text_property(answer.get(), "title");
  }
  print_on_sheet(WEBKIT_WEB_VIEW(source), *printing, request);
}

// The page waits in `print()` while this runs, so its style cannot be read
// here: the request is taken over, and the print starts once the page has
// answered with its sheet size and title.
gboolean print_requested(WebKitWebView* view, WebKitPrintOperation*, gpointer data) {
  const auto& printing = *static_cast<std::shared_ptr<Printing>*>(data);
  if (printing->busy) return TRUE;
  printing->busy = true;
  webkit_web_view_evaluate_javascript(view, kPrintQuery, -1, nullptr, nullptr, nullptr,
                                      page_answered, new std::shared_ptr<Printing>(printing));
  return TRUE;
}

}  // namespace

void connect_sheet_printing(WebKitWebView* view, SheetPrinting setup) {
  auto* printing =
      new std::shared_ptr<Printing>(std::make_shared<Printing>(Printing{std::move(setup), false}));
  g_object_set_data_full(
      G_OBJECT(view), "quillmar-sheet-printing", printing,
      +[](gpointer data) { delete static_cast<std::shared_ptr<Printing>*>(data); });
  g_signal_connect(view, "print", G_CALLBACK(print_requested), printing);
}

}  // namespace quillmar::platform
