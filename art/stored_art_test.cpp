#include "art/stored_art.h"

#include <gtest/gtest.h>

#include "art/test_not_regular_files.h"
#include "base/testing/temp_dir.h"

namespace quillmar::art {
namespace {

using quillmar::testing::write_file;

TEST(ReadArt, ReadsOnlyFilesNamedByA64DigitHash) {
  quillmar::testing::TempDir art;
  const std::string lower(64, 'a');
  const std::string upper = "ABCDEF" + std::string(58, '0');
  const std::string short_name(63, 'b');
  write_file(art.path() / (lower + ".png"), std::string("\x89PNG\0x", 6));
  write_file(art.path() / (upper + ".png"), "capital");
  write_file(art.path() / (short_name + ".png"), "never read");
  write_file(art.path() / ".png", "never read");
  write_file(art.path() / "x.png", "never read");
  std::filesystem::create_directories(art.path() / (std::string(64, 'c') + ".png"));

  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {lower, std::string("\x89PNG\0x", 6)},
      {upper, "capital"},
      {"abcdef" + std::string(58, '0'), std::nullopt},  // names are not case-folded here
      {short_name, std::nullopt},
      {lower + "a", std::nullopt},
      {"", std::nullopt},
      {"x", std::nullopt},
      {std::string(63, 'a') + "g", std::nullopt},
      {std::string(62, 'a') + "é", std::nullopt},  // 64 bytes, not ASCII
      {std::string(64, 'c'), std::nullopt},        // a folder in its place
      {std::string(64, 'd'), std::nullopt},        // missing
  };
  for (const auto& [hash, bytes] : cases) {
    EXPECT_EQ(read_art(art.path(), hash), bytes) << hash;
  }
}

// Only a regular file is art. Anything else named like art gives nothing,
// at once: not an empty image, not the bytes a pipe happens to hold, and no
// wait for a writer that never comes.
TEST(ReadArt, GivesNothingForAnythingButARegularFileAndNeverBlocks) {
  using testing::NotRegularFiles;
  quillmar::testing::TempDir art;
  NotRegularFiles things;
  char name = 'a';
  for (const NotRegularFiles::Kind kind : NotRegularFiles::kKinds) {
    const std::string hash(64, name++);
    const auto path = art.path() / (hash + ".png");
    things.make(kind, path);
    const auto read =
        testing::read_without_blocking(path, [&] { return read_art(art.path(), hash); });
    EXPECT_EQ(read, std::nullopt) << NotRegularFiles::name(kind);
  }
  // A link to a regular file is still that file.
  const std::string linked(64, 'f');
  write_file(art.path() / "elsewhere.png", "linked");
  std::filesystem::create_symlink(art.path() / "elsewhere.png", art.path() / (linked + ".png"));
  EXPECT_EQ(read_art(art.path(), linked), "linked");
}

TEST(ReadArt, GivesNothingForAFileLargerThanArtMayBe) {
  quillmar::testing::TempDir art;
  const std::string at_limit(64, 'a'), over(64, 'b');
  // Sparse files: the sizes are what counts.
  write_file(art.path() / (at_limit + ".png"), "");
  std::filesystem::resize_file(art.path() / (at_limit + ".png"), kMaxArtBytes);
  write_file(art.path() / (over + ".png"), "");
  std::filesystem::resize_file(art.path() / (over + ".png"), kMaxArtBytes + 1);
  const auto whole = read_art(art.path(), at_limit);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), kMaxArtBytes);
  EXPECT_EQ(read_art(art.path(), over), std::nullopt);
}

}  // namespace
}  // namespace quillmar::art
