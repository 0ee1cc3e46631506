#pragma once

// Printing from the web view on the paper the page asks for. The page's
// `window.print()` reaches the view's `print` signal; the shell then reads
// the page's `@page { size }`, gives the print a custom paper of that size
// with no margins, and lets the print dialog run — or, when a PDF file is
// given (automated runs only), prints straight into that file.

#include <webkit/webkit.h>

#include <filesystem>
#include <optional>

namespace quillmar::platform {

void connect_sheet_printing(WebKitWebView* view, GtkWindow* parent,
                            std::optional<std::filesystem::path> pdf_file);

}  // namespace quillmar::platform
