#include "src/platform/print_sheet.h"

#include <charconv>
#include <cmath>

namespace quillmar::platform {

namespace {

constexpr double kHeightAllowanceMm = 0.2;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void skip_blanks(std::string_view& text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
}

// One "<number>mm" at the start of `text`, which is advanced past it.
std::optional<double> take_mm(std::string_view& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.starts_with("mm")) return std::nullopt;
  text.remove_prefix(2);
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SheetMm> parse_sheet_size(std::string_view size) {
  skip_blanks(size);
  const auto width = take_mm(size);
  if (!width || size.empty() || !is_blank(size.front())) return std::nullopt;
  skip_blanks(size);
  const auto height = take_mm(size);
  if (!height) return std::nullopt;
  skip_blanks(size);
  if (!size.empty()) return std::nullopt;
  return SheetMm{*width, *height};
}

SheetMm paper_for_sheet(SheetMm sheet) { return {sheet.width, sheet.height + kHeightAllowanceMm}; }

}  // namespace quillmar::platform
