#include "src/platform/print_sheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  EXPECT_EQ(points(paper.height), points(263));
}

}  // namespace
}  // namespace quillmar::platform
