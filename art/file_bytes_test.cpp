#include "art/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "art/test_not_regular_files.h"
#include "base/testing/temp_dir.h"

namespace quillmar::art {
namespace {

using quillmar::testing::write_file;

constexpr std::size_t kMiB = 1 << 20;

// The pieces and the lines one read handed out.
struct Read {
  bool ok = false;
  std::string pieces;
  std::vector<std::pair<std::string, std::uint64_t>> lines;
};

Read read_lines(FileBuffer& buffer, const std::filesystem::path& path, std::size_t max_line) {
  Read read;
  read.ok = buffer.read_lines(
      path, max_line, [&](std::string_view piece) { read.pieces.append(piece); },
      [&](std::string_view line, std::uint64_t offset) { read.lines.emplace_back(line, offset); });
  return read;
}

TEST(FileBufferReadLines, HandsOutEveryByteOfFilesOfAnySize) {
  quillmar::testing::TempDir temp;
  FileBuffer buffer;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, 9 * kMiB + 1, std::size_t{10}}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + size);
    write_file(temp.path() / "file", bytes);
    const Read read = read_lines(buffer, temp.path() / "file", 16 * kMiB);
    EXPECT_TRUE(read.ok) << size;
    // Compared as a whole: a failure listing megabytes of differences helps no one.
    EXPECT_TRUE(read.pieces == bytes) << size;
    for (const auto& [line, offset] : read.lines) {
      EXPECT_TRUE(bytes.compare(offset, line.size(), line) == 0) << size << " at " << offset;
    }
    const auto feeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_EQ(read.lines.size(), feeds + (size > 0 && bytes.back() != '\n' ? 1 : 0)) << size;
  }
  EXPECT_FALSE(read_lines(buffer, temp.path() / "missing", kMiB).ok);
  EXPECT_FALSE(read_lines(buffer, temp.path(), kMiB).ok);  // a folder
}

TEST(FileBufferReadLines, SplitsLinesAndPassesOverThoseTooLongToKeep) {
  quillmar::testing::TempDir temp;
  FileBuffer buffer;
  const std::string long_line(5 * kMiB, 'x');  // longer than a piece, and than the limit
  const std::string kept_line(3 * kMiB, 'k');  // within the limit, over a piece's end
  const std::string text = "first\r\n\nsecond\r\r\n" + long_line + "\nafter long\n" + kept_line +
                           "\n" + long_line + "\r\nlast\r";
  write_file(temp.path() / "log", text);

  const Read read = read_lines(buffer, temp.path() / "log", 4 * kMiB);

  ASSERT_TRUE(read.ok);
  EXPECT_TRUE(read.pieces == text);
  const std::uint64_t after_long = 17 + long_line.size() + 1;
  const std::uint64_t kept_at = after_long + 11;
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {
      {"first", 0},         {"", 7},
      {"second\r", 8},      {"after long", after_long},
      {kept_line, kept_at}, {"last\r", kept_at + kept_line.size() + 1 + long_line.size() + 2},
  };
  ASSERT_EQ(read.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(read.lines[i] == expected[i]) << i << ": " << read.lines[i].second;
  }
}

// A line of the longest length kept, ended by a carriage return and a line
// feed, is kept even when a read stops between the two.
TEST(FileBufferReadLines, KeepsALineOfTheLongestLengthWhereverAReadStops) {
  quillmar::testing::TempDir temp;
  FileBuffer buffer;
  const std::string line = "0123456789";
  for (const std::size_t cut_after : {line.size(), line.size() + 1}) {
    // The reads are 4 MiB long: the first ends `cut_after` bytes into the line.
    const std::string before(4 * kMiB - cut_after - 1, 'b');
    write_file(temp.path() / "log", before + "\n" + line + "\r\n");
    const Read read = read_lines(buffer, temp.path() / "log", line.size());
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.lines.size(), 1u) << cut_after;
    EXPECT_EQ(read.lines[0].first, line) << cut_after;
  }
  // Without the feed the carriage return stays, and the last line is too long.
  write_file(temp.path() / "log", line + "\r");
  EXPECT_TRUE(read_lines(buffer, temp.path() / "log", line.size()).lines.empty());
}

// A file that holds more than its recorded size, like a log still being
// written, is read to its end.
TEST(FileBufferReadLines, ReadsPastTheRecordedSize) {
  const std::filesystem::path listing = "/proc/kallsyms";  // recorded size 0, megabytes long
  const std::string expected = quillmar::testing::read_file(listing);
  if (expected.size() <= 2 * kMiB) GTEST_SKIP() << "no kernel listing long enough here";
  FileBuffer buffer;
  const Read read = read_lines(buffer, listing, kMiB);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.pieces.size(), expected.size());
  EXPECT_TRUE(read.pieces == expected);
}

TEST(FileBufferReadLines, PipeNamedLikeALogDoesNotBlock) {
  quillmar::testing::TempDir temp;
  const auto fifo = temp.path() / "stuck.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FileBuffer buffer;
  const Read read = read_lines(buffer, fifo, kMiB);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.pieces, "");
  EXPECT_TRUE(read.lines.empty());
}

TEST(FileBufferReadPieces, HandsOutPiecesInOrderUntilToldToStop) {
  quillmar::testing::TempDir temp;
  std::string bytes(9 * kMiB + 1, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  write_file(temp.path() / "file", bytes);
  FileBuffer buffer;
  for (const std::size_t wanted : {std::size_t{1}, bytes.size()}) {
    std::string read;
    EXPECT_TRUE(buffer.read_pieces(temp.path() / "file", [&](std::string_view piece) {
      read.append(piece);
      return read.size() < wanted;
    }));
    // Stopped at the first piece that brought enough, or at the end.
    EXPECT_GE(read.size(), wanted);
    EXPECT_TRUE(wanted == 1 ? read.size() < bytes.size() : read == bytes);
    EXPECT_TRUE(bytes.starts_with(read)) << wanted;
  }
  EXPECT_FALSE(buffer.read_pieces(temp.path() / "missing", [](std::string_view) { return true; }));
}

TEST(ReadWholeFile, RefusesAFileLargerThanTheLimitWithoutReadingIt) {
  quillmar::testing::TempDir temp;
  write_file(temp.path() / "ten", "0123456789");
  const auto whole = read_whole_file(temp.path() / "ten", 10);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(*whole, std::optional<std::string>("0123456789"));
  const auto over = read_whole_file(temp.path() / "ten", 9);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().bytes, 10u);
  const auto missing = read_whole_file(temp.path() / "missing", 9);
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(*missing, std::nullopt);
  // A recorded size of 0 says nothing: such a file is read only up to the
  // limit.
  const auto unsized = read_whole_file("/proc/self/status", 16);
  ASSERT_FALSE(unsized.ok());
  EXPECT_EQ(unsized.error().bytes, 17u);
}

TEST(ReadWholeFile, ReadsNothingButARegularFileAndNeverBlocks) {
  using testing::NotRegularFiles;
  quillmar::testing::TempDir temp;
  NotRegularFiles things;
  int made = 0;
  for (const NotRegularFiles::Kind kind : NotRegularFiles::kKinds) {
    const auto path = temp.path() / std::to_string(made++);
    things.make(kind, path);
    const auto read =
        testing::read_without_blocking(path, [&] { return read_whole_file(path, kMiB); });
    ASSERT_TRUE(read.ok()) << NotRegularFiles::name(kind);
    EXPECT_EQ(*read, std::nullopt) << NotRegularFiles::name(kind);
  }
  // Devices too, endless ones included: nothing is read from them.
  for (const char* device : {"/dev/null", "/dev/zero"}) {
    const auto read = read_whole_file(device, kMiB);
    ASSERT_TRUE(read.ok()) << device;
    EXPECT_EQ(*read, std::nullopt) << device;
  }
}

TEST(ReadFileRange, ReadsExactlyTheRangeOrNothing) {
  quillmar::testing::TempDir temp;
  write_file(temp.path() / "file", "0123456789");
  EXPECT_EQ(read_file_range(temp.path() / "file", 3, 4), "3456");
  EXPECT_EQ(read_file_range(temp.path() / "file", 8, 3), std::nullopt);
  EXPECT_EQ(read_file_range(temp.path() / "missing", 0, 1), std::nullopt);
}

}  // namespace
}  // namespace quillmar::art
