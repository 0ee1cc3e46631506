#pragma once

// Printing from the web view on the paper the page asks for. The page's
// `window.print()` reaches the view's `print` signal; the shell then reads
// the page's `@page { size }`, gives the print a custom paper of that size
// with no margins, and lets the print dialog run — or, when a PDF file is
// given (automated runs only), prints straight into that file. The dialog
// proposes a PDF named after the page's title in the first of `save_folders`
// that exists (`fallback_name` when the title leaves no name). A print that
// fails leaves no file behind and says why on the standard error stream, and
// in the window too when it went through the dialog.

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::platform {

struct SheetPrinting {
  GtkWindow* parent = nullptr;
  std::optional<std::filesystem::path> pdf_file;
  std::vector<std::filesystem::path> save_folders;
  std::string fallback_name;
  // Shows in the window why a print through the dialog failed.
  std::function<void(const std::string& reason)> show_failure;
};

void connect_sheet_printing(WebKitWebView* view, SheetPrinting printing);

}  // namespace quillmar::platform
