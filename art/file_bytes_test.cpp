#include "art/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "art/test_temp_dir.h"

namespace quillmar::art {
namespace {

using testing::write_file;

constexpr std::size_t kMiB = 1 << 20;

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
}

}  // namespace
}  // namespace quillmar::art
