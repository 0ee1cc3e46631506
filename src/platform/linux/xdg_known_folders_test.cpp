#include "src/platform/linux/xdg_known_folders.h"

#include <gtest/gtest.h>

#include <map>

namespace quillmar::platform {
namespace {

using Variables = std::map<std::string, std::string>;

std::optional<std::filesystem::path> resolve(const Variables& variables, KnownFolder folder) {
  XdgKnownFolders folders([variables](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
  return folders.resolve(folder);
}

TEST(XdgKnownFolders, UsesTheBaseDirectoryVariables) {
  const Variables set{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}};
  EXPECT_EQ(resolve(set, KnownFolder::kRoamingAppData), "/d");
  EXPECT_EQ(resolve(set, KnownFolder::kLocalAppData), "/s");
  EXPECT_EQ(resolve(set, KnownFolder::kProfile), "/home/u");
}

TEST(XdgKnownFolders, FallsBackUnderHomeForUnsetEmptyOrRelativeValues) {
  for (const Variables& variables :
       {Variables{{"HOME", "/home/u"}},
        Variables{{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", ""}},
        Variables{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "d"}, {"XDG_STATE_HOME", "./s"}}}) {
    EXPECT_EQ(resolve(variables, KnownFolder::kRoamingAppData), "/home/u/.local/share");
    EXPECT_EQ(resolve(variables, KnownFolder::kLocalAppData), "/home/u/.local/state");
  }
}

TEST(XdgKnownFolders, ResolvesNothingWithoutAHome) {
  for (const Variables& variables :
       {Variables{}, Variables{{"HOME", ""}}, Variables{{"HOME", "u"}}}) {
    EXPECT_EQ(resolve(variables, KnownFolder::kProfile), std::nullopt);
    EXPECT_EQ(resolve(variables, KnownFolder::kRoamingAppData), std::nullopt);
  }
  EXPECT_EQ(resolve(Variables{{"XDG_DATA_HOME", "/d"}}, KnownFolder::kRoamingAppData), "/d");
}

}  // namespace
}  // namespace quillmar::platform
