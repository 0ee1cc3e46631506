/*
 * Tests the sheet-size parser, the paper padding, the title cleaning and the proposed PDF path
 * against fixed inputs; folder existence is faked with a set, so nothing touches the disk.
 */
#include "src/platform/print_sheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmar::platform {
namespace {

struct SizeCase {
  std::string text;
  std::optional<SheetMm> sheet;
};

class ParseSheetSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ParseSheetSize, ReadsTwoLengthsInMillimetres) {
  EXPECT_EQ(parse_sheet_size(GetParam().text), GetParam().sheet) << GetParam().text;
}

// Each invalid case breaks a different rule: no units, a missing blank, a third length, a zero or
// negative length, or a keyword.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSheetSize,
    testing::Values(SizeCase{"188mm 263mm", SheetMm{188, 263}},
                    SizeCase{"  182.5mm\t257mm ", SheetMm{182.5, 257}},
                    SizeCase{"263mm 370mm", SheetMm{263, 370}}, SizeCase{"", std::nullopt},
                    SizeCase{"A4", std::nullopt}, SizeCase{"188mm", std::nullopt},
                    SizeCase{"188mm263mm", std::nullopt},
                    SizeCase{"188mm 263mm 10mm", std::nullopt},
                    SizeCase{"7.4in 10.35in", std::nullopt}, SizeCase{"188 263", std::nullopt},
                    SizeCase{"0mm 263mm", std::nullopt}, SizeCase{"-188mm 263mm", std::nullopt},
                    SizeCase{"188mm auto", std::nullopt}, SizeCase{"B5 landscape", std::nullopt}));

TEST(PaperForSheet, KeepsTheWidthAndAddsAHairToTheHeight) {
  const SheetMm paper = paper_for_sheet({188, 263});
  EXPECT_EQ(paper.width, 188);
  EXPECT_GT(paper.height, 263);
  // Still the sheet's height once rounded to whole points (1 pt = 25.4 / 72 mm).
  const auto points = [](double mm) { return static_cast<long>(mm * 72 / 25.4 + 0.5); };
  // 263 mm is 745.51 pt and 263.2 mm is 746.08 pt; both round to 746, so the padding never adds a
  // point.
  EXPECT_EQ(points(paper.height), points(263));
}

TEST(FileStemForTitle, MakesATitleIntoOneSafeFileName) {
  // Cases cover blanks running together, separators turned to "_", leading dots dropped, and
  // control characters (C0, DEL, C1, line separator) read as blanks. Bad or overlong UTF-8 bytes
  // are each replaced by one "_".
  const struct {
    std::string title;
    std::string stem;
  } cases[] = {
      {"代打", "代打"},
      {"持ち手", "持ち手"},
      {"The Pinch Hitter", "The Pinch Hitter"},
      {"  九回裏  の\t代打 ", "九回裏 の 代打"},
      {"a/b\\c", "a_b_c"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", ""},
      {".hidden", "hidden"},
      {"line\nbreak\rand\x01"
       "bell\x7f",
       "line break and bell"},
      {std::string("nul\0inside", 10), "nul inside"},
      {"c1\xc2\x85next", "c1 next"},
      {"sep\xe2\x80\xa8line", "sep line"},
      {"bad\xff\xc3(bytes", "bad__(bytes"},
      {"over\xc0\xaflong", "over__long"},
      {"   \t\n", ""},
      {"", ""},
  };
  // The title is streamed on failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(file_stem_for_title(c.title), c.stem) << c.title;
}

TEST(FileStemForTitle, CutsLongTitlesAtACharacterBoundary) {
  std::string title;
  for (int i = 0; i < 100; ++i) title += "代";  // three bytes each
  const std::string stem = file_stem_for_title(title);
  EXPECT_LE(stem.size(), 200u);
  // With three-byte characters the stem must be a multiple of three between 198 and 200 bytes, and
  // a prefix of the title.
  EXPECT_GE(stem.size(), 198u);
  EXPECT_EQ(stem.size() % 3, 0u);
  EXPECT_EQ(stem, title.substr(0, stem.size()));
}

TEST(ProposedPdfFile, PutsTheWorksNameInTheFirstFolderThatExists) {
  const std::vector<std::filesystem::path> folders{"/home/u/Documents", "/home/u"};
  // Builds an is_folder predicate that accepts only the listed paths.
  const auto existing = [](std::set<std::filesystem::path> present) {
    return [present](const std::filesystem::path& folder) { return present.contains(folder); };
  };
  EXPECT_EQ(
      proposed_pdf_file("代打", "quillmar", folders, existing({"/home/u/Documents", "/home/u"})),
      "/home/u/Documents/代打.pdf");
  EXPECT_EQ(proposed_pdf_file("代打", "quillmar", folders, existing({"/home/u"})),
            "/home/u/代打.pdf");
  EXPECT_EQ(proposed_pdf_file("代打", "quillmar", folders, existing({})), "代打.pdf");
  EXPECT_EQ(proposed_pdf_file("代打", "quillmar", {}, existing({"/home/u"})), "代打.pdf");
  // A title of blanks and a slash still leaves "_", so the fallback is not used.
  EXPECT_EQ(proposed_pdf_file(" / ", "quillmar", folders, existing({"/home/u"})), "/home/u/_.pdf");
  // ".." leaves nothing, so the fallback stem names the file.
  EXPECT_EQ(proposed_pdf_file("..", "quillmar", folders, existing({"/home/u"})),
            "/home/u/quillmar.pdf");
}

}  // namespace
}  // namespace quillmar::platform
