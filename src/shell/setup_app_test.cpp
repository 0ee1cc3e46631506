// The start-up hook on temporary folder trees.

#include "src/shell/setup_app.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/testing/temp_dir.h"
#include "src/app_state/shared_state.h"
#include "src/commands/test_support.h"
#include "store/event_store.h"

namespace quillmar::shell {
namespace {

namespace fs = std::filesystem;
using commands::testing::kIdentifier;
using commands::testing::TreeFolders;

// A handle with a fresh, empty registry; no thread pool and no main thread, because setup_app uses
// only the identifier, the folders and the state registry.
app_state::AppHandle handle_for(std::shared_ptr<const platform::KnownFolders> folders) {
  return app_state::AppHandle{kIdentifier, std::make_shared<app_state::StateRegistry>(),
                              std::move(folders), nullptr, nullptr};
}

// Going by the paths checked below, TreeFolders resolves the roaming data folder to temp/data and
// the profile to temp/home.
TEST(SetupApp, MakesTheFoldersOpensTheLogAndRegistersTheThreeStates) {
  quillmar::testing::TempDir temp;
  const app_state::AppHandle app = handle_for(std::make_shared<TreeFolders>(temp.path()));
  ASSERT_TRUE(setup_app(app).ok());

  const fs::path data = temp.path() / "data" / kIdentifier;
  EXPECT_TRUE(fs::is_regular_file(data / "events.sqlite3"));
  EXPECT_TRUE(fs::is_directory(data / "art"));
  // The store is registered only after it opens, so its presence shows the log was opened.
  ASSERT_TRUE(app.state->get<store::EventStore>());
  EXPECT_EQ(app.state->get<app_state::StorePath>()->path, data / "events.sqlite3");
  const auto paths = app.state->get<app_state::ArtPaths>();
  ASSERT_TRUE(paths);
  const fs::path codex = temp.path() / "home" / ".codex";
  EXPECT_EQ(paths->art_dir, data / "art");
  EXPECT_EQ(paths->sessions_dir, codex / "sessions");
  EXPECT_EQ(paths->work_dir, codex / "quillmar-work");
  // The agent's folders are never made at start-up.
  EXPECT_FALSE(fs::exists(codex));
}

// An existing data folder with mode 0755 must come out as 0700; the new art folder must be 0700
// and the log file 0600.
TEST(SetupApp, KeepsTheDataAndArtFoldersToTheirOwner) {
  quillmar::testing::TempDir temp;
  const fs::path data = temp.path() / "data" / kIdentifier;
  // A data folder an earlier version made open to others is narrowed too.
  fs::create_directories(data);
  fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                            fs::perms::group_exec | fs::perms::others_exec);
  ASSERT_TRUE(setup_app(handle_for(std::make_shared<TreeFolders>(temp.path()))).ok());
  EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(data / "art").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(data / "events.sqlite3").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// Passing false leaves the profile unresolved, so the agent's home falls back to a "codex" folder
// inside the data folder.
TEST(SetupApp, FallsBackToTheDataFolderWithoutAProfile) {
  quillmar::testing::TempDir temp;
  const app_state::AppHandle app = handle_for(std::make_shared<TreeFolders>(temp.path(), false));
  ASSERT_TRUE(setup_app(app).ok());
  const fs::path codex = temp.path() / "data" / kIdentifier / "codex";
  EXPECT_EQ(app.state->get<app_state::ArtPaths>()->sessions_dir, codex / "sessions");
  EXPECT_EQ(app.state->get<app_state::ArtPaths>()->work_dir, codex / "quillmar-work");
}

// A log whose user_version is 2 is newer than the store accepts, and the store's own text is
// passed through unchanged.
TEST(SetupApp, FailsWithTheStoresTextForANewerDatabase) {
  quillmar::testing::TempDir temp;
  const fs::path data = temp.path() / "data" / kIdentifier;
  fs::create_directories(data);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data / "events.sqlite3").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  const app_state::AppHandle app = handle_for(std::make_shared<TreeFolders>(temp.path()));
  auto result = setup_app(app);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "この版より新しいデータベース（user_version=2 > 1）。"
            "新しい版のアプリで開いたファイルを古い版で開こうとしている");
  // A failed open registers no store, so no later command finds a half-set-up state.
  EXPECT_FALSE(app.state->get<store::EventStore>());
}

TEST(SetupApp, FailsWhenAFolderCannotBeMade) {
  quillmar::testing::TempDir temp;
  // A file where the data folder's parent should be.
  quillmar::testing::write_file(temp.path() / "data", "not a folder");
  const app_state::AppHandle app = handle_for(std::make_shared<TreeFolders>(temp.path()));
  auto result = setup_app(app);
  ASSERT_FALSE(result.ok());
  // Folder failures carry the system message and error number from system_error_text, which is
  // what this substring matches.
  EXPECT_NE(result.error().find("(os error "), std::string::npos) << result.error();

  // A file where the art folder should be: the log is open, the art folder is not.
  quillmar::testing::TempDir second;
  quillmar::testing::write_file(second.path() / "data" / kIdentifier / "art", "not a folder");
  const app_state::AppHandle later = handle_for(std::make_shared<TreeFolders>(second.path()));
  EXPECT_FALSE(setup_app(later).ok());
  // ArtPaths is registered only after the art folder exists, so a failure there leaves it
  // unregistered even though the log is open.
  EXPECT_FALSE(later.state->get<app_state::ArtPaths>());
}

// Resolves no folder at all, so setup stops at its very first step.
class NoFolders final : public platform::KnownFolders {
 public:
  std::optional<fs::path> resolve(platform::KnownFolder) const override { return std::nullopt; }
};

TEST(SetupApp, FailsWhenTheDataFolderCannotBeResolved) {
  const app_state::AppHandle app = handle_for(std::make_shared<NoFolders>());
  auto result = setup_app(app);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("unknown path")) << result.error();
}

// Run twice over the same tree: existing folders are accepted and a file already in the art folder
// stays.
TEST(SetupApp, ASecondStartKeepsWhatIsThere) {
  quillmar::testing::TempDir temp;
  auto folders = std::make_shared<TreeFolders>(temp.path());
  ASSERT_TRUE(setup_app(handle_for(folders)).ok());
  const fs::path kept = temp.path() / "data" / kIdentifier / "art" / "kept.png";
  quillmar::testing::write_file(kept, "x");
  ASSERT_TRUE(setup_app(handle_for(folders)).ok());
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace quillmar::shell
