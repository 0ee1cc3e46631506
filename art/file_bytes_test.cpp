#include "art/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "art/test_temp_dir.h"

namespace quillmar::art {
namespace {

using testing::write_file;

constexpr std::string_view kNeedle = "quillmar-p1-0a1b2c3d";
constexpr std::size_t kMiB = 1 << 20;

// The needle placed around the edges of the reads that search a file.
TEST(FileBufferHolds, FindsNeedleAnywhereIncludingAcrossReads) {
  testing::TempDir temp;
  FileBuffer buffer;
  const std::size_t size = 3 * kMiB + 123;
  const std::vector<std::size_t> positions = {
      0,    kMiB - kNeedle.size(), kMiB - kNeedle.size() + 1, kMiB - 1,
      kMiB, 2 * kMiB - 7,          size - kNeedle.size()};
  for (const std::size_t at : positions) {
    std::string bytes(size, 'A');
    bytes.replace(at, kNeedle.size(), kNeedle);
    write_file(temp.path() / "log.jsonl", bytes);
    EXPECT_TRUE(buffer.holds(temp.path() / "log.jsonl", kNeedle)) << at;
    // Missing its last byte, it is nowhere.
    bytes[at + kNeedle.size() - 1] = 'A';
    write_file(temp.path() / "log.jsonl", bytes);
    EXPECT_FALSE(buffer.holds(temp.path() / "log.jsonl", kNeedle)) << at;
  }
}

TEST(FileBufferHolds, EmptyNeedleIsInEveryReadableFile) {
  testing::TempDir temp;
  FileBuffer buffer;
  write_file(temp.path() / "empty.jsonl", "");
  EXPECT_TRUE(buffer.holds(temp.path() / "empty.jsonl", ""));
  EXPECT_FALSE(buffer.holds(temp.path() / "missing.jsonl", ""));
}

TEST(FileBufferRead, ReadsWholeFilesOfAnySizeIntoOneBuffer) {
  testing::TempDir temp;
  FileBuffer buffer;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, 5 * kMiB + 1, std::size_t{10}}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + size);
    write_file(temp.path() / "file", bytes);
    EXPECT_EQ(buffer.read(temp.path() / "file"), bytes) << size;
  }
  EXPECT_EQ(buffer.read(temp.path() / "missing"), std::nullopt);
  EXPECT_EQ(buffer.read(temp.path()), std::nullopt);  // a folder
}

TEST(FileBufferRead, PipeNamedLikeALogDoesNotBlock) {
  testing::TempDir temp;
  const auto fifo = temp.path() / "stuck.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FileBuffer buffer;
  EXPECT_EQ(buffer.read(fifo), std::string_view());
  EXPECT_FALSE(buffer.holds(fifo, kNeedle));
}

}  // namespace
}  // namespace quillmar::art
