#include "art/session_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "art/stored_art.h"
#include "art/test_log_lines.h"
#include "base/testing/temp_dir.h"

namespace quillmar::art {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillmar::testing::write_file;

struct ValuesCase {
  std::string line;
  std::vector<std::string_view> values;
};

TEST(JsonStringValues, TakesRawValuesOfTheQuotedKey) {
  const std::vector<ValuesCase> cases = {
      {R"({"text":"a","x":1,"text" : "b"})", {"a", "b"}},
      {R"({"text":"say \"hi\""})", {R"(say \"hi\")"}},
      {R"({"text":"ends in backslash\\"})", {R"(ends in backslash\\)"}},
      {R"({"text":""})", {""}},
      {R"({"text":1,"text":"after a number"})", {"after a number"}},
      {R"({"text"	:"tab is not a space"})", {}},
      {R"({"context":"other key"})", {}},
      {R"({"text":"runs to the end)", {"runs to the end"}},
      {R"({"text":"broken escape\)", {}},
      {R"({"text":"first","text":"broken escape\)", {"first"}},
      {R"("text":"\u7533\u3057")", {R"(\u7533\u3057)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string_values(c.line, "text"), c.values) << c.line;
}

class SessionFolderTest : public ::testing::Test {
 protected:
  fs::path sessions() const { return temp_.path() / "sessions"; }

  // A log last written `age` before the start of the run.
  fs::path log(const std::string& relative, std::chrono::milliseconds age,
               const std::string& text = "{}\n") {
    const fs::path path = sessions() / relative;
    write_file(path, text);
    fs::last_write_time(path, start_ - age);
    return path;
  }

  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const fs::path& path : list_session_files(sessions(), start_)) {
      names.push_back(path.lexically_relative(sessions()).string());
    }
    return names;
  }

  quillmar::testing::TempDir temp_;
  FileTime start_ = std::chrono::file_clock::now();
};

TEST_F(SessionFolderTest, ListsLogsInWindowNewestFirst) {
  log("2026/12/14/older.jsonl", 3s);
  log("2026/12/14/newest.jsonl", -1s);  // written after the start
  log("2026/12/13/edge.jsonl", 5s);     // exactly at the cutoff
  log("2026/12/14/before.jsonl", 5001ms);
  log("2026/12/14/loud.JSONL", 1s);
  log("2026/12/14/.jsonl", 1s);
  log("2026/12/14/two.dots.jsonl", 2s);
  log("2026/12/14/notes.txt", 1s);
  fs::create_directories(sessions() / "old.jsonl" / "inside");
  log("old.jsonl/inside/kept.jsonl", 4s);

  EXPECT_EQ(listed(),
            (std::vector<std::string>{"2026/12/14/newest.jsonl", "2026/12/14/two.dots.jsonl",
                                      "2026/12/14/older.jsonl", "old.jsonl/inside/kept.jsonl",
                                      "2026/12/13/edge.jsonl"}));
}

TEST_F(SessionFolderTest, FollowsLinksAndWalksEachRealFolderOnce) {
  log("2026/a.jsonl", 1s);
  const fs::path outside = temp_.path() / "outside.jsonl";
  write_file(outside, "{}\n");
  fs::last_write_time(outside, start_ - 2s);
  fs::create_symlink(outside, sessions() / "linked.jsonl");
  fs::create_symlink(temp_.path() / "nowhere.jsonl", sessions() / "broken.jsonl");
  fs::create_directory_symlink("..", sessions() / "2026" / "up");
  fs::create_directory_symlink(sessions() / "2026", sessions() / "same-year");

  const auto names = listed();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "linked.jsonl"), 1);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.ends_with("a.jsonl"); }),
            1);
}

TEST_F(SessionFolderTest, MissingFolderListsNothing) { EXPECT_TRUE(listed().empty()); }

TEST(SessionCutoff, FallsBackToEpochWhenNotRepresentable) {
  const FileTime epoch = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{});
  EXPECT_EQ(session_cutoff(FileTime::min()), epoch);
  EXPECT_EQ(session_cutoff(epoch + 10s), epoch + 5s);
}

TEST_F(SessionFolderTest, LinesEndAtLineFeedWithOneCarriageReturnRemoved) {
  const std::string mark = "quillmar-p2-00000000";
  const std::string image = testing::fake_png(4, 600);
  // Both values run to the end of their line; only the carriage return before
  // a line feed is dropped, so the first message is taken without it.
  log("a.jsonl", 1s,
      "{\"role\":\"user\",\"text\":\"" + mark + "\"}\r\n" +
          "{\"role\":\"assistant\",\"text\":\"first message of the agent\r\n" +
          "{\"type\":\"image_generation_call\",\"result\":\"" + testing::base64(image) + "\"}\r\n");
  EXPECT_EQ(find_session_image(sessions(), mark, start_, {}), image);
  EXPECT_EQ(analyse_outcome(sessions(), mark, start_),
            (NotGenerated{FailureKind::kDied, "first message of the agent", std::nullopt}));
}

TEST_F(SessionFolderTest, RateLimitNumbersMustReadWhole) {
  log("a.jsonl", 1s,
      R"({"text":"mark","rate_limits":{"used_percent":1..5,"used_percent":,"used_percent": 7.25}})"
      "\n");
  EXPECT_EQ(analyse_outcome(sessions(), "mark", start_).limit_percent, 7.25);
}

TEST_F(SessionFolderTest, TakesOnlyAPngImage) {
  const std::string mark = "quillmar-p3-00000000";
  const std::string png = testing::fake_png(5, 600);
  const auto result_line = [](const std::string& value) {
    return "{\"type\":\"image_generation_call\",\"result\":\"" + value + "\"}\n";
  };
  // Japanese text of the right length, which a lenient decoder read as Base64,
  // and well-formed Base64 of bytes that are not a PNG: both are passed over
  // for the earlier PNG.
  std::string japanese;
  while (japanese.size() < 600) japanese += "画像を作れませんでした";
  const std::string not_png = testing::base64(std::string(600, 'x'));
  log("a.jsonl", 1s,
      "{\"text\":\"" + mark + "\"}\n" + result_line(testing::base64(png)) + result_line(not_png) +
          result_line(japanese));
  EXPECT_EQ(find_session_image(sessions(), mark, start_, {}), png);

  log("b.jsonl", 2s,
      "{\"text\":\"" + mark + "-b\"}\n" + result_line(japanese) + result_line(not_png));
  EXPECT_EQ(find_session_image(sessions(), mark + "-b", start_, {}), std::nullopt);
}

// The mark and a character of several bytes cut by the end of a piece that is
// read (4 MiB), and ill-formed text inside a line too long to be kept: the
// whole text still decides whether the log is the run's.
TEST_F(SessionFolderTest, WholeTextDecidesWhetherALogIsTheRunsWhereverItIsCut) {
  constexpr std::size_t kPiece = 4 << 20;
  const std::string mark = "quillmar-p4-cut00000";
  const std::string said = testing::assistant_line("Nothing came back from the tool.") + "\n";
  struct Case {
    std::string text;
    FailureKind kind;
  };
  std::vector<Case> cases;
  for (const std::size_t before : {kPiece - 10, kPiece - 1, kPiece + 3}) {
    // The line holding the mark starts `before` bytes in.
    std::string text = "{\"text\":\"" + std::string(before - 10, 'p') + "\"}\n";
    cases.push_back({text + "{\"text\":\"" + mark + "\"}\n" + said, FailureKind::kNoTool});
  }
  for (std::size_t shift = 0; shift < 3; ++shift) {
    std::string text = "{\"text\":\"" + mark + std::string(kPiece - 9 - mark.size() - shift, 'p') +
                       "日本\"}\n" + said;
    cases.push_back({std::move(text), FailureKind::kNoTool});
  }
  // Well-formed up to a stray byte in the middle of a line far longer than any
  // line that is kept.
  cases.push_back({"{\"text\":\"" + mark + "\"}\n{\"text\":\"" + std::string(60 << 20, 'p') +
                       "\xC3\x28" + "\"}\n" + said,
                   FailureKind::kNoRecord});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    log("cut.jsonl", 1s, cases[i].text);
    const NotGenerated outcome = analyse_outcome(sessions(), mark, start_);
    EXPECT_EQ(outcome.kind, cases[i].kind) << i;
    if (cases[i].kind != FailureKind::kNoRecord) {
      EXPECT_EQ(outcome.said, "Nothing came back from the tool.") << i;
    }
  }
}

std::uint64_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// Lets the next peak be measured from the present use.
void reset_peak_resident_bytes() { std::ofstream("/proc/self/clear_refs") << "5"; }

// An image of 200 MiB (the PNG signature, then zeros) in the run's log is not
// art: no candidate, and the search never holds it, nor the line it stands on.
// Images up to the limit are still taken.
TEST_F(SessionFolderTest, ImageLargerThanArtMayBeIsPassedOverWithoutBeingHeld) {
  const std::string mark = "quillmar-p5-huge0000";
  const std::uint64_t huge = std::uint64_t{200} << 20;
  struct Case {
    std::uint64_t image_bytes;
    bool taken;
  };
  for (const Case c :
       {Case{huge, false}, Case{kMaxArtBytes + 1, false}, Case{kMaxArtBytes, true}}) {
    const fs::path path = sessions() / "huge.jsonl";
    testing::write_blank_png_log(path, mark, c.image_bytes);
    fs::last_write_time(path, start_ - 1s);
    reset_peak_resident_bytes();
    const std::uint64_t before = peak_resident_bytes();

    const auto image = find_session_image(sessions(), mark, start_, {});
    const NotGenerated outcome = analyse_outcome(sessions(), mark, start_);

    const std::uint64_t grown = peak_resident_bytes() - before;
    EXPECT_EQ(image.has_value(), c.taken) << c.image_bytes;
    if (image) {
      EXPECT_EQ(image->size(), c.image_bytes);
    }
    // The image tool was named, and the message after the image was read.
    EXPECT_EQ(outcome, (NotGenerated{FailureKind::kDied, std::string(testing::kBlankPngMessage),
                                     std::nullopt}))
        << c.image_bytes;
    if (c.image_bytes == huge) {
      EXPECT_LT(grown, huge) << "peak grew by " << (grown >> 20) << " MiB";
      std::cout << "[ figures  ] 200 MiB image: peak grew by " << (grown >> 20) << " MiB\n";
    }
  }
}

}  // namespace
}  // namespace quillmar::art
