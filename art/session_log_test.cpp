#include "art/session_log.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace quillmar::art
