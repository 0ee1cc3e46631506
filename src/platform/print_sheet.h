#pragma once

// The paper a page asks to be printed on, read from its own `@page { size }`
// rule. The web view does not turn that rule into the printer's paper, so the
// shell reads it and hands the print operation a paper of that size with no
// margins.

#include <optional>
#include <string_view>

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

}  // namespace quillmar::platform
