/*
 * Tests XdgKnownFolders with an environment built from a map and, for the documents folder, a file
 * reader that records the path it was asked for. They cover the base-directory variables, their
 * fallbacks under home, the lack of a home, and the parsing of user-dirs.dirs text case by case.
 */
#include "src/platform/linux/xdg_known_folders.h"

#include <gtest/gtest.h>

#include <map>

namespace quillmar::platform {
namespace {

using Variables = std::map<std::string, std::string>;

// No file reader is given here, so the documents folder always resolves to nothing through this
// helper.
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

// Unset, empty and relative values all fall back to the same folders under HOME.
TEST(XdgKnownFolders, FallsBackUnderHomeForUnsetEmptyOrRelativeValues) {
  for (const Variables& variables :
       {Variables{{"HOME", "/home/u"}},
        Variables{{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", ""}},
        Variables{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "d"}, {"XDG_STATE_HOME", "./s"}}}) {
    EXPECT_EQ(resolve(variables, KnownFolder::kRoamingAppData), "/home/u/.local/share");
    EXPECT_EQ(resolve(variables, KnownFolder::kLocalAppData), "/home/u/.local/state");
  }
}

// With no HOME, an empty one or a relative one, the profile and the fallbacks resolve to nothing.
// An absolute XDG_DATA_HOME still resolves without HOME.
TEST(XdgKnownFolders, ResolvesNothingWithoutAHome) {
  for (const Variables& variables :
       {Variables{}, Variables{{"HOME", ""}}, Variables{{"HOME", "u"}}}) {
    EXPECT_EQ(resolve(variables, KnownFolder::kProfile), std::nullopt);
    EXPECT_EQ(resolve(variables, KnownFolder::kRoamingAppData), std::nullopt);
  }
  EXPECT_EQ(resolve(Variables{{"XDG_DATA_HOME", "/d"}}, KnownFolder::kRoamingAppData), "/d");
}

TEST(XdgKnownFolders, ReadsTheDocumentsFolderFromTheUserDirsFile) {
  // Returns the resolved documents folder together with the path the reader was asked to read,
  // which stays empty when no read happened.
  const auto documents = [](const Variables& variables, std::optional<std::string> file) {
    std::filesystem::path asked;
    XdgKnownFolders folders(
        [variables](const char* name) -> std::optional<std::string> {
          auto found = variables.find(name);
          if (found == variables.end()) return std::nullopt;
          return found->second;
        },
        [&asked, file](const std::filesystem::path& path) {
          asked = path;
          return file;
        });
    auto resolved = folders.resolve(KnownFolder::kDocuments);
    return std::make_pair(resolved, asked);
  };
  const Variables home{{"HOME", "/home/u"}};
  const std::string dirs =
      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(documents(home, dirs),
            std::make_pair(std::optional<std::filesystem::path>("/home/u/Dokumente"),
                           std::filesystem::path("/home/u/.config/user-dirs.dirs")));
  // XDG_CONFIG_HOME moves the user-dirs.dirs file that is read.
  EXPECT_EQ(documents({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, dirs).second,
            "/cfg/user-dirs.dirs");
  // An unreadable file and a missing HOME both leave the documents folder unresolved.
  EXPECT_EQ(documents(home, std::nullopt).first, std::nullopt);
  EXPECT_EQ(documents({}, dirs).first, std::nullopt);
}

// The cases cover CRLF endings, spaces around '=', escaped quotes, a later line winning, ".."
// normalisation, and rejected forms: unquoted, relative, a longer name, a comment, another name
// and empty text.
TEST(ParseUserDir, TakesTheNamedFolderInEitherForm) {
  const std::filesystem::path home = "/home/u";
  const struct {
    std::string text;
    std::optional<std::filesystem::path> folder;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", "/home/u/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/文書\"\r\n", "/home/u/文書"},
      {"  XDG_DOCUMENTS_DIR = \"/srv/docs/\"", "/srv/docs/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", "/home/u/My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", "/home/u/b"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/../../etc\"", "/etc"},
      {"XDG_DOCUMENTS_DIR=\"Documents\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=$HOME/Documents", std::nullopt},
      {"XDG_DOCUMENTS_DIRS=\"/x\"", std::nullopt},
      {"# XDG_DOCUMENTS_DIR=\"/x\"", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_user_dir(c.text, "XDG_DOCUMENTS_DIR", home), c.folder) << c.text;
}

}  // namespace
}  // namespace quillmar::platform
