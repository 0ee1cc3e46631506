/*
 * Reads a page's `size` text into a sheet in millimetres, pads it into printer paper, and turns a
 * work's title into a file stem and a proposed PDF path. The parsers advance a string_view past
 * what they read and give nothing on anything unexpected. The title is walked one UTF-8 sequence
 * at a time, so a cut never splits a character.
 */
#include "src/platform/print_sheet.h"

#include <charconv>
#include <cmath>

namespace quillmar::platform {

namespace {

constexpr double kHeightAllowanceMm = 0.2;

// File systems take names of 255 bytes; the rest leaves room for ".pdf" and
// for a partial file's suffix.
constexpr std::size_t kStemBytes = 200;

// The code point at the start of `text` and its length in bytes; nothing for
// bytes that are not well-formed UTF-8 (one byte is then skipped).
std::optional<char32_t> take_code_point(std::string_view text, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  length = 1;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead;
  std::size_t count = 0;
  char32_t value = 0;
  char32_t least = 0;
  // The lead byte's high bits set the sequence length and its low bits start the value; `least` is
  // the smallest value that length may hold, so overlong forms are refused below.
  if ((lead & 0xE0) == 0xC0) {
    count = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is bad, and only its lead byte is skipped.
  if (text.size() < count) return std::nullopt;
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Example: C0 AF decodes to 0x2F, which is below 0x80, so it is refused; surrogates and values
  // past 0x10FFFF are refused too.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  length = count;
  return value;
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void skip_blanks(std::string_view& text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
}

// One "<number>mm" at the start of `text`, which is advanced past it.
std::optional<double> take_mm(std::string_view& text) {
  double value = 0;
  // from_chars takes no leading blank or '+'; a '-' is read and then refused by the positive
  // check.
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
  // A blank must part the two lengths, so "188mm263mm" fails here.
  if (!width || size.empty() || !is_blank(size.front())) return std::nullopt;
  skip_blanks(size);
  const auto height = take_mm(size);
  if (!height) return std::nullopt;
  skip_blanks(size);
  if (!size.empty()) return std::nullopt;
  return SheetMm{*width, *height};
}

// Example: 263 mm becomes 263.2 mm.
SheetMm paper_for_sheet(SheetMm sheet) { return {sheet.width, sheet.height + kHeightAllowanceMm}; }

std::string file_stem_for_title(std::string_view title) {
  std::string stem;
  bool blank_pending = false;
  while (!title.empty()) {
    std::size_t length = 0;
    const auto code_point = take_code_point(title, length);
    const std::string_view bytes = title.substr(0, length);
    title.remove_prefix(length);
    // Bad bytes have no code point and become "_" below; a blank is written only before a later
    // piece, so trailing blanks vanish.
    if (code_point && (*code_point == ' ' || is_control(*code_point))) {
      blank_pending = !stem.empty();  // blanks run together; leading ones go
      continue;
    }
    if (stem.empty() && code_point == U'.') continue;  // no hidden file, no "." or ".."
    std::string piece = "_";
    if (code_point && *code_point != '/' && *code_point != '\\') piece = std::string(bytes);
    const std::size_t needed = piece.size() + (blank_pending ? 1 : 0);
    // Only whole pieces are added: of 100 three-byte characters, 66 fill 198 bytes and the 67th
    // would make 201, so the stem ends there.
    if (stem.size() + needed > kStemBytes) break;
    if (blank_pending) stem += ' ';
    blank_pending = false;
    stem += piece;
  }
  return stem;
}

std::filesystem::path proposed_pdf_file(
    std::string_view title, std::string_view fallback_stem,
    const std::vector<std::filesystem::path>& folders,
    const std::function<bool(const std::filesystem::path&)>& is_folder) {
  std::string stem = file_stem_for_title(title);
  if (stem.empty()) stem = file_stem_for_title(fallback_stem);
  const std::filesystem::path name(stem + ".pdf");
  for (const auto& folder : folders) {
    if (is_folder(folder)) return folder / name;
  }
  return name;
}

}  // namespace quillmar::platform
