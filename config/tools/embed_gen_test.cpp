/*
 * Runs the embed_gen executable as a child process in a scratch directory, then inspects its exit
 * status, messages and generated source. Each test builds a small dist tree and calls
 * run_generator. The tests check file order, string escaping, script hashes, the keep-if-unchanged
 * rule and input checking.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

struct GeneratorRun {
  int status;
  std::string output;  // standard error and output together
};

// Single-quotes the executable path and each argument for the shell, and sends standard error into
// the pipe so error messages land in output. status stays -1 if popen fails.
GeneratorRun run_generator(const std::string& mode, const fs::path& input, const fs::path& output) {
  const std::string command = std::string("'") + QUILLMAR_EMBED_GEN + "' " + mode + " '" +
                              input.string() + "' '" + output.string() + "' 2>&1";
  GeneratorRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    run.output += buffer;
  }
  // pclose returns the shell's wait status, which is zero only on a clean exit, so tests compare
  // against 0 rather than a particular code.
  run.status = pclose(pipe);
  return run;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

void write_text(const fs::path& path, std::string_view text) {
  // Creating parent directories lets nested paths such as dist/a/deep/x.woff2 be written in one
  // call.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class EmbedGenTest : public ::testing::Test {
 protected:
  // The directory name carries the process id, so separate test processes do not share files.
  // Leftovers from an earlier run with the same id are removed first.
  EmbedGenTest()
      : root_(fs::temp_directory_path() / ("embed_gen_test_" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "dist");
  }
  ~EmbedGenTest() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(EmbedGenTest, MissingPageTellsToBuildIt) {
  const GeneratorRun run = run_generator("page", root_ / "dist", root_ / "out.cpp");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("npm run build"), std::string::npos) << run.output;
  // The generator fails before writing anything, so no output file may appear.
  EXPECT_FALSE(fs::exists(root_ / "out.cpp"));
}

TEST_F(EmbedGenTest, ListsNestedFilesInPathOrderWithEscapedNames) {
  write_text(root_ / "dist/index.html", "<!doctype html>");
  write_text(root_ / "dist/assets/z.js", "z");
  // This name holds a quote, a backslash and a '?', and the next name holds two bytes above 0x7f.
  // Quote and backslash gain a backslash; the rest become three-digit octal escapes such as \077.
  write_text(root_ / "dist/assets/we\"ird\\name?.mjs", "w");
  write_text(root_ / "dist/assets/caf\xc3\xa9.css", "c");
  write_text(root_ / "dist/a/deep/x.woff2", "f");
  const GeneratorRun run = run_generator("page", root_ / "dist", root_ / "out.cpp");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string out = read_text(root_ / "out.cpp");

  const std::string entries[] = {
      R"({"/a/deep/x.woff2", "font/woff2",)",
      R"({"/assets/caf\303\251.css", "text/css",)",
      R"({"/assets/we\"ird\\name\077.mjs", "text/javascript",)",
      R"({"/assets/z.js", "text/javascript",)",
      R"({"/index.html", "text/html",)",
  };
  // Each entry must appear after the previous one, which checks that the table is sorted by path.
  std::size_t last = 0;
  for (const std::string& entry : entries) {
    const std::size_t at = out.find(entry);
    ASSERT_NE(at, std::string::npos) << entry << "\n" << out;
    EXPECT_GT(at, last) << entry << " is out of order";
    last = at;
  }
  // One hash per script, in the same order: sha256("w") then sha256("z").
  const std::size_t w = out.find("'sha256-UOch5JwBPwDGLPWfIWNUKp2N8CRk7+thXTEFGw/dwyY='");
  const std::size_t z = out.find("'sha256-WU5RmuSZMSspQzt92Kl/8Gje/LqXVbbV0A6ExSTWewY='");
  ASSERT_NE(w, std::string::npos) << out;
  ASSERT_NE(z, std::string::npos) << out;
  EXPECT_LT(w, z);
  // No script-hash line may follow the second hash, so only the two script files were hashed.
  EXPECT_EQ(out.find("HashKind::kScript", z + 1), std::string::npos) << "more hashes than scripts";
}

// The build re-reads the output's time after the generator runs: a source
// rewritten with the same bytes would still recompile and relink the program.
TEST_F(EmbedGenTest, LeavesAnUnchangedOutputUntouchedAndRewritesAChangedOne) {
  write_text(root_ / "dist/index.html", "<!doctype html>");
  write_text(root_ / "dist/assets/main.js", "one");
  const fs::path out = root_ / "out.cpp";
  ASSERT_EQ(run_generator("page", root_ / "dist", out).status, 0);
  const std::string first = read_text(out);
  // Backdating the file makes an unwanted rewrite visible, because a rewrite would give it a
  // current time.
  const fs::file_time_type long_ago = fs::last_write_time(out) - std::chrono::hours(24);
  fs::last_write_time(out, long_ago);

  const GeneratorRun same = run_generator("page", root_ / "dist", out);
  ASSERT_EQ(same.status, 0) << same.output;
  EXPECT_EQ(fs::last_write_time(out), long_ago) << "equal output was written again";
  EXPECT_EQ(read_text(out), first);

  write_text(root_ / "dist/assets/main.js", "two");
  const GeneratorRun changed = run_generator("page", root_ / "dist", out);
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_GT(fs::last_write_time(out), long_ago);
  EXPECT_NE(read_text(out), first);
  // The temporary file used for the rename must not remain after a successful write.
  EXPECT_FALSE(fs::exists(root_ / "out.cpp.tmp"));
}

TEST_F(EmbedGenTest, IconNeedsAPng) {
  // This text is shorter than 24 bytes and lacks the PNG signature, so the generator must refuse
  // it.
  write_text(root_ / "icon.png", "not a picture");
  const GeneratorRun run = run_generator("icon", root_ / "icon.png", root_ / "icon.cpp");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("not a PNG"), std::string::npos) << run.output;
}

}  // namespace
