// Installing in place: the new executable replaces the old in one rename,
// a failure leaves the old one untouched, a system package is left to the
// package manager, and a real replace-and-restart starts the new version.

#include "src/update/install.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/testing/temp_dir.h"
#include "src/update/testing/release_files.h"

namespace quillmar::update {
namespace {

namespace fs = std::filesystem;
using quillmar::testing::read_file;
using testing::release_archive;

// Returns a view of the string's bytes without copying them, so the string must outlive the span.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The folder's entries other than the program.
std::vector<std::string> others_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Any other name left here, such as a ".quillmar-update-" temporary file, shows that an
    // install left a file behind.
    if (entry.path().filename() != kProgramName) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The 0750 mode already has owner execute, so the bit install_program adds changes nothing and the
// mode comes through unchanged.
TEST(Install, ReplacesTheProgramWithTheArchivedExecutable) {
  quillmar::testing::TempDir dir;
  const fs::path program = dir.file("quillmar");
  quillmar::testing::write_file(program, "old program");
  fs::permissions(program, fs::perms(0750));
  const std::string fresh(200'000, 'n');

  auto installed = install_program(bytes_of(release_archive(fresh)), program);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(read_file(program), fresh);
  EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_TRUE(others_in(dir.path()).empty());
}

TEST(Install, LeavesTheOldProgramWhenTheArchiveIsUnusable) {
  quillmar::testing::TempDir dir;
  const fs::path program = dir.file("quillmar");
  quillmar::testing::write_file(program, "old program");
  // Holds the program under its real name, so only cutting the archive in half makes it unusable.
  const std::string archive = release_archive("new", "quillmar");
  const struct {
    const char* name;
    std::string archive;
  } cases[] = {
      {"no program inside", release_archive("new", "something-else")},
      {"not gzip", "plain bytes"},
      {"cut short", archive.substr(0, archive.size() / 2)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    auto installed = install_program(bytes_of(c.archive), program);
    EXPECT_FALSE(installed.ok()) << c.name;
    EXPECT_EQ(read_file(program), "old program") << c.name;
    EXPECT_TRUE(others_in(dir.path()).empty()) << c.name;
  }
}

TEST(Install, LeavesSystemPackagesToThePackageManager) {
  // The last path matches "/usr/" only after lexical normalisation.
  for (const char* path : {"/usr/bin/quillmar", "/bin/quillmar", "/usr/lib/quillmar/quillmar",
                           "/usr/../usr/bin/quillmar"}) {
    const auto refusal = system_package_refusal(path);
    ASSERT_TRUE(refusal.has_value()) << path;
    EXPECT_NE(refusal->find("パッケージマネージャー"), std::string::npos);
  }
  // "/usr/local/" is tested before "/usr/", so hand-installed copies there may replace themselves.
  for (const char* path : {"/home/u/Apps/quillmar", "/opt/quillmar/quillmar", "/tmp/x/quillmar",
                           "/usr/local/bin/quillmar"}) {
    EXPECT_FALSE(system_package_refusal(path).has_value()) << path;
  }
}

// Run as an unprivileged user, since the superuser may write anywhere.
TEST(Install, RejectsAnUnwritableFolderWithThePackageManagersWay) {
  quillmar::testing::TempDir dir;
  const fs::path folder = dir.file("app");
  const fs::path program = folder / "quillmar";
  quillmar::testing::write_file(program, "old program");
  // With the folder read-only, mkostemp fails with EACCES, which is the case that yields the
  // package-manager text.
  fs::permissions(folder, fs::perms(0555));
  fs::permissions(dir.path(), fs::perms(0755));
  const std::string archive = release_archive("new");

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // The install runs in a child process so the test process keeps its own user. The child reports
  // its result through the pipe and uses _exit so the test framework does not run a second time in
  // the child.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The superuser ignores folder permissions, so a root child drops to 65534 first and exits
    // with 3 if it cannot. setgid comes first because once the user is dropped the group can no
    // longer be changed.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    auto installed = install_program(bytes_of(archive), program);
    const std::string text = installed.ok() ? "installed" : installed.error();
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[1024];
  // Reads until end of file, which arrives once the child exits, because the parent has closed its
  // own write end.
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(text.find("パッケージマネージャー"), std::string::npos) << text;
  EXPECT_EQ(read_file(program), "old program");
  // Restores the write bit that removing the program from the folder afterwards needs.
  fs::permissions(folder, fs::perms(0755));
}

TEST(Install, ARealReplaceAndRestartStartsTheNewVersion) {
  quillmar::testing::TempDir dir;
  const fs::path program = dir.file("quillmar");
  fs::copy_file(RESTART_PROBE_OLD, program);
  const std::string fresh = read_file(RESTART_PROBE_NEW);
  quillmar::testing::write_file(dir.file("release.tar.gz"), release_archive(fresh));
  const fs::path log = dir.file("started.log");

  // Each path is single-quoted so the shell passes it as one argument: the old probe receives the
  // log path and the archive path.
  const std::string command = "'" + program.string() + "' '" + log.string() + "' '" +
                              dir.file("release.tar.gz").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(log);
  // The new copy is started in the background; wait for its line.
  for (int i = 0; i < 300 && read_file(log).find("new ") == std::string::npos; ++i) {
    // Polls for at most 300 × 100 ms, that is 30 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string lines = read_file(log);
  // The old probe writes first, so its line must open the log.
  EXPECT_TRUE(lines.starts_with("old ")) << lines;
  // The old process's own link named a deleted file; the restart did not use it.
  EXPECT_NE(lines.find(" (deleted)"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\nnew "), std::string::npos) << lines;
  EXPECT_EQ(read_file(program), fresh);
  // Only the two files the test wrote remain, so no temporary file was left beside the program.
  EXPECT_EQ(others_in(dir.path()), (std::vector<std::string>{"release.tar.gz", "started.log"}));
}

}  // namespace
}  // namespace quillmar::update
