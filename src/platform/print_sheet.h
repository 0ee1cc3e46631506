#pragma once

// The paper a page asks to be printed on, read from its own `@page { size }`
// rule. The web view does not turn that rule into the printer's paper, so the
// shell reads it and hands the print operation a paper of that size with no
// margins.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::platform {

struct SheetMm {
  double width = 0;
  double height = 0;

  friend bool operator==(const SheetMm&, const SheetMm&) = default;
};

// Two positive lengths in millimetres, as the page's `size` descriptor holds
// them: "188mm 263mm" (blanks around and between are free). Anything else —
// a page keyword such as "A4", other units, one length — gives nothing, and
// the print keeps the printer's own paper.
std::optional<SheetMm> parse_sheet_size(std::string_view size);

// The paper to give the printer for a sheet. A page exactly as tall as the
// paper spills a hair onto a blank page after it (the printer rounds the
// paper to whole points), so the paper is a little taller than the sheet;
// the rounding puts the printed page back on the sheet's size.
SheetMm paper_for_sheet(SheetMm sheet);

// A work's title as a file name: no path separators, control characters or
// leading dots, blanks run together and trimmed, invalid UTF-8 replaced, cut
// (at a character boundary) to a length every file system takes. Empty when
// nothing is left.
std::string file_stem_for_title(std::string_view title);

// The PDF file the print dialog proposes for a work: its title as a file
// name with ".pdf" (`fallback_stem` when the title leaves nothing), in the
// first of `folders` that `is_folder` accepts (the documents folder, then the
// home folder). Without such a folder, the bare file name.
std::filesystem::path proposed_pdf_file(
    std::string_view title, std::string_view fallback_stem,
    const std::vector<std::filesystem::path>& folders,
    const std::function<bool(const std::filesystem::path&)>& is_folder);

}  // namespace quillmar::platform
