/*
 * Tests that a print ends exactly once whatever the signals. They also test that the partial file
 * is moved into place, or removed with a reason, and the exact text of the failure line and page
 * script.
 */
#include "src/platform/print_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"

namespace quillmar::platform {
namespace {

// The signals a print operation may send, in the orders seen or possible.
enum class Signal { kFailed, kFinished };

// Every signal sequence counts one end. The failure is kept only when `failed` is the first
// signal, so finished-then-failed leaves none.
TEST(PrintEnd, EndsOnceWhateverTheNumberAndOrderOfSignals) {
  const struct {
    std::vector<Signal> signals;
    std::optional<std::string> failure;
  } cases[] = {
      {{Signal::kFinished}, std::nullopt},
      {{Signal::kFailed, Signal::kFinished, Signal::kFinished}, "Invalid page range"},
      {{Signal::kFailed, Signal::kFinished}, "Invalid page range"},
      {{Signal::kFinished, Signal::kFailed}, std::nullopt},
      {{Signal::kFinished, Signal::kFinished}, std::nullopt},
      {{Signal::kFailed, Signal::kFailed, Signal::kFinished}, "Invalid page range"},
  };
  for (const auto& c : cases) {
    PrintEnd end;
    EXPECT_FALSE(end.ended());
    int ends = 0;
    for (const Signal signal : c.signals) {
      const bool first =
          signal == Signal::kFailed ? end.failed("Invalid page range") : end.finished();
      if (first) ++ends;
    }
    EXPECT_EQ(ends, 1) << c.signals.size() << " signals";
    EXPECT_TRUE(end.ended());
    EXPECT_EQ(end.failure(), c.failure);
  }
}

TEST(PlacePrintedFile, MovesTheWholePrintIntoPlace) {
  testing::TempDir dir;
  const auto partial = dir.file("work.pdf.part");
  testing::write_file(partial, "%PDF-1.5 ... %%EOF");
  EXPECT_EQ(place_printed_file(partial, dir.file("work.pdf")), std::nullopt);
  EXPECT_EQ(testing::read_file(dir.file("work.pdf")), "%PDF-1.5 ... %%EOF");
  EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST(PlacePrintedFile, SaysWhyAndLeavesNoPartialFileWhenItCannot) {
  testing::TempDir dir;
  // A folder under the PDF's name makes the rename target a directory.
  std::filesystem::create_directory(dir.file("folder.pdf"));
  const struct {
    const char* name;
    std::filesystem::path file;
    bool printed;  // whether the print wrote its partial file
  } cases[] = {
      {"a folder in the file's place", dir.file("folder.pdf"), true},
      {"a folder that does not exist", dir.path() / "missing" / "work.pdf", false},
      {"nothing printed", dir.file("work.pdf"), false},
  };
  for (const auto& c : cases) {
    // The partial path is the target path with ".part" appended.
    const auto partial = [&] {
      std::filesystem::path p = c.file;
      return p += ".part";
    }();
    // Only the folder case writes a partial file. The other two test a missing parent and a print
    // that wrote nothing.
    if (c.printed) testing::write_file(partial, "%PDF-1.5");
    const auto failure = place_printed_file(partial, c.file);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_FALSE(failure->empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(partial)) << c.name;
    EXPECT_FALSE(std::filesystem::is_regular_file(c.file)) << c.name;
  }
  // The folder stays empty, which shows the partial file was never moved inside it.
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.pdf")));
}

TEST(PrintFailureLine, NamesTheFileWhenThereIsOne) {
  // The file, when given, sits between the fixed prefix and the reason, with a colon after it.
  EXPECT_EQ(print_failure_line(std::filesystem::path("/tmp/a.pdf"), "Is a directory"),
            "印刷できませんでした: /tmp/a.pdf: Is a directory");
  EXPECT_EQ(print_failure_line(std::nullopt, "Invalid page range"),
            "印刷できませんでした: Invalid page range");
}

TEST(PrintFailedScript, CarriesAnyReasonAsOneStringOfTheScript) {
  EXPECT_EQ(print_failed_script("Invalid page range"),
            "document.dispatchEvent(new CustomEvent(\"quillmar-print-failed\", "
            "{ detail: \"Invalid page range\" }));");
  // Quotes, a closing script tag, line separators and bytes that are not
  // UTF-8 stay inside the string.
  const std::string script = print_failed_script("\"}));alert(1)//</script>\u2028\xff");
  EXPECT_EQ(script,
            "document.dispatchEvent(new CustomEvent(\"quillmar-print-failed\", { detail: "
            "\"\\\"}));alert(1)//\\u003c/script>\\u2028\\ufffd\" }));");
}

}  // namespace
}  // namespace quillmar::platform
