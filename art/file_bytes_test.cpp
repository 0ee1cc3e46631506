#include "art/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/testing/temp_dir.h"

namespace quillmar::art {
namespace {

using quillmar::testing::write_file;

constexpr std::size_t kMiB = 1 << 20;

TEST(FileBufferRead, ReadsWholeFilesOfAnySizeIntoOneBuffer) {
  quillmar::testing::TempDir temp;
  FileBuffer buffer;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, 5 * kMiB + 1, std::size_t{10}}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + size);
    write_file(temp.path() / "file", bytes);
    // Compared as a whole: a failure listing megabytes of differences helps no one.
    EXPECT_TRUE(buffer.read(temp.path() / "file") == bytes) << size;
  }
  EXPECT_EQ(buffer.read(temp.path() / "missing"), std::nullopt);
  EXPECT_EQ(buffer.read(temp.path()), std::nullopt);  // a folder
}

// A file that holds more than its recorded size, like a log still being
// written, makes the buffer grow while it is read.
TEST(FileBufferRead, GrowsPastTheRecordedSize) {
  const std::filesystem::path listing = "/proc/kallsyms";  // recorded size 0, megabytes long
  const std::string expected = quillmar::testing::read_file(listing);
  if (expected.size() <= 2 * kMiB) GTEST_SKIP() << "no kernel listing long enough here";
  FileBuffer buffer;
  const auto read = buffer.read(listing);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), expected.size());
  EXPECT_TRUE(*read == expected);
}

TEST(FileBufferRead, PipeNamedLikeALogDoesNotBlock) {
  quillmar::testing::TempDir temp;
  const auto fifo = temp.path() / "stuck.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FileBuffer buffer;
  EXPECT_EQ(buffer.read(fifo), std::string_view());
}

}  // namespace
}  // namespace quillmar::art
