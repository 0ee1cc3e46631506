// The three art commands: reading stored art, and the two pool commands with
// a fake agent (an executable script named codex on a temporary PATH).

#include "src/commands/art_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <iostream>

#include "art/generate.h"
#include "art/test_log_lines.h"
#include "art/test_not_regular_files.h"
#include "base/testing/temp_dir.h"
#include "src/commands/test_support.h"

namespace quillmar::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using quillmar::testing::write_file;
using testing::CommandHarness;

const std::string kHashA(64, 'a');

TEST(ArtRead, AnswersStoredBytesAsAPngDataUrl) {
  CommandHarness harness;
  write_file(harness.art_dir() / (kHashA + ".png"), "abc");
  const std::string four(64, 'b');
  write_file(harness.art_dir() / (four + ".png"), "abcd");
  EXPECT_TRUE(harness.call("quil_art_read", json{{"sha256", kHashA}})
                  .resolved_with("data:image/png;base64,YWJj"));
  EXPECT_TRUE(harness.call("quil_art_read", json{{"sha256", four}})
                  .resolved_with("data:image/png;base64,YWJjZA=="));
}

TEST(ArtRead, ResolvesWithNullForMalformedOrMissingArt) {
  CommandHarness harness;
  write_file(harness.art_dir() / (kHashA.substr(1) + ".png"), "abc");
  for (const std::string& name :
       {std::string(64, 'c'), kHashA.substr(1), std::string(""), std::string("../art/x")}) {
    EXPECT_TRUE(harness.call("quil_art_read", json{{"sha256", name}}).resolved_with(nullptr))
        << name;
  }
}

// The page shows such art as missing, instead of an empty or partial image,
// and the main thread never waits on a pipe.
TEST(ArtRead, ResolvesWithNullForAnythingButARegularFile) {
  using art::testing::NotRegularFiles;
  CommandHarness harness;
  NotRegularFiles things;
  char name = 'a';
  for (const NotRegularFiles::Kind kind : NotRegularFiles::kKinds) {
    const std::string hash(64, name++);
    const fs::path path = harness.art_dir() / (hash + ".png");
    things.make(kind, path);
    const auto answer = art::testing::read_without_blocking(path, [&] {
      return harness.call("quil_art_read", json{{"sha256", hash}});
    });
    EXPECT_TRUE(answer.resolved_with(nullptr))
        << NotRegularFiles::name(kind) << ": " << answer.text;
  }
}

TEST(ArtRead, ResolvesWithNullForStoredArtLargerThanArtMayBe) {
  CommandHarness harness;
  const fs::path file = harness.art_dir() / (kHashA + ".png");
  write_file(file, "");
  fs::resize_file(file, std::uint64_t{200} << 20);  // as an older version could have stored it
  const auto answer = harness.call("quil_art_read", json{{"sha256", kHashA}});
  EXPECT_TRUE(answer.resolved_with(nullptr)) << answer.text.substr(0, 200);
}

TEST(ArtRefs, KeepsOnlyStoredArtNamesWhoseFilesExist) {
  quillmar::testing::TempDir temp;
  const fs::path art_dir = temp.path() / "art";
  const std::string present(64, 'a'), upper(64, 'B'), missing(64, 'c'), linked(64, 'd');
  write_file(art_dir / (present + ".png"), "x");
  write_file(art_dir / (upper + ".png"), "x");
  write_file(temp.path() / "secret.png", "x");
  write_file(temp.path() / "elsewhere.png", "x");
  fs::create_symlink(temp.path() / "elsewhere.png", art_dir / (linked + ".png"));
  fs::create_symlink(temp.path() / "gone.png", art_dir / (std::string(64, 'e') + ".png"));

  const auto kept = resolve_art_refs(
      art_dir, {"../secret", present, missing, upper, present.substr(1), "/etc/passwd", linked,
                std::string(64, 'e'), present + "/..", std::string(63, 'a') + "g"});
  EXPECT_EQ(kept, (std::vector<fs::path>{art_dir / (present + ".png"), art_dir / (upper + ".png"),
                                         art_dir / (linked + ".png")}));
}

// A fake agent on PATH for the life of one test; PATH is restored after.
class FakeAgentOnPath {
 public:
  explicit FakeAgentOnPath(const fs::path& bin, const std::string& body) {
    write_file(bin / "codex", "#!/bin/sh\n" + body);
    fs::permissions(bin / "codex", fs::perms::owner_all);
    if (const char* path = std::getenv("PATH")) saved_ = path;
    // The fake comes first; the system's tools stay reachable for its script.
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  }
  ~FakeAgentOnPath() { ::setenv("PATH", saved_.c_str(), 1); }
  FakeAgentOnPath(const FakeAgentOnPath&) = delete;
  FakeAgentOnPath& operator=(const FakeAgentOnPath&) = delete;

 private:
  std::string saved_;
};

json generate_args(std::string mark, json refs = json::array()) {
  return json{{"prompt", "Draw panel p1.\n印: " + mark},
              {"mark", mark},
              {"model", nullptr},
              {"refs", std::move(refs)}};
}

TEST(ArtGenerate, AnswersTheOutcomeOfADyingAgent) {
  CommandHarness harness;
  FakeAgentOnPath agent(harness.root() / "bin", "cat >/dev/null; echo 'boom' >&2; exit 1\n");
  const auto answer = harness.call_and_wait("quil_art_generate", generate_args("m1"));
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, R"({"ok":"false","kind":"died","said":"boom\n","limit_percent":null})");
}

TEST(ArtGenerate, RefusesAModelThatCouldPassAsAnOptionBeforeTheAgentRuns) {
  CommandHarness harness;
  FakeAgentOnPath agent(harness.root() / "bin", "touch \"$0.ran\"; exit 1\n");
  json args = generate_args("m1");
  args["model"] = "--dangerously-bypass-approvals-and-sandbox";
  const auto answer = harness.call_and_wait("quil_art_generate", args);
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text,
            json("invalid argument `model` for command `quil_art_generate`: the model name "
                 "begins with \"-\", as the agent's options do")
                .dump());
  EXPECT_FALSE(fs::exists(harness.root() / "bin" / "codex.ran"));
}

TEST(ArtGenerate, AnswersUnavailableWhenNoAgentCanBeFound) {
  CommandHarness harness;
  FakeAgentOnPath agent(harness.root() / "empty", "exit 0\n");
  fs::remove(harness.root() / "empty" / "codex");
  const auto answer = harness.call_and_wait("quil_art_generate", generate_args("m1"));
  EXPECT_EQ(answer.text, R"({"ok":"false","kind":"unavailable","said":"","limit_percent":null})");
  EXPECT_TRUE(harness.call_and_wait("quil_art_available", json::object()).resolved_with(false));
}

TEST(ArtGenerate, StoresTheImageTheAgentLoggedAndPassesOnlyValidRefs) {
  CommandHarness harness;
  const std::string image = art::testing::fake_png(7, 900);
  const std::string mark = "quillmar-p1-0000abcd";
  // The session log the agent leaves: the recorded prompt with the mark and
  // the image tool's result.
  const fs::path staged = harness.root() / "staged.jsonl";
  write_file(staged,
             art::testing::log_text({art::testing::prompt_line("Draw.\\n印: " + mark),
                                     art::testing::result_line(art::testing::base64(image))}));
  const std::string ref(64, 'f');
  write_file(harness.art_dir() / (ref + ".png"), "reference");
  const fs::path sessions = harness.codex_home() / "sessions" / "2026";
  FakeAgentOnPath agent(harness.root() / "bin",
                        "printf '%s\\n' \"$@\" > '" + (harness.root() / "argv").string() +
                            "'\ncat >/dev/null\nmkdir -p '" + sessions.string() + "'\ncp '" +
                            staged.string() + "' '" + (sessions / "rollout.jsonl").string() +
                            "'\n");

  const auto answer =
      harness.call_and_wait("quil_art_generate", generate_args(mark, {"../../escape", ref}));
  const std::string sha = art::sha256_hex(image);
  EXPECT_TRUE(answer.resolved_with(json{{"ok", "true"}, {"sha256", sha}, {"bytes", 900}}))
      << answer;
  EXPECT_TRUE(fs::exists(harness.art_dir() / (sha + ".png")));
  EXPECT_EQ(quillmar::testing::read_file(harness.root() / "argv"),
            "exec\n--sandbox\nworkspace-write\n--skip-git-repo-check\n-i\n" +
                (harness.art_dir() / (ref + ".png")).string() + "\n-\n");
}

TEST(ArtGenerate, ConcurrentRunsEachGetTheirOwnAnswerShorterFirst) {
  CommandHarness harness;
  // The agent sleeps for as many seconds as the prompt's last word says.
  FakeAgentOnPath agent(harness.root() / "bin",
                        "read line; n=${line##* }; sleep $n; echo \"run $n\" >&2; exit 3\n");
  std::vector<std::string> order;
  auto answers =
      harness.start("quil_art_generate",
                    {json{{"prompt", "slow 1.5\n"}, {"mark", "a"}, {"refs", json::array()}},
                     json{{"prompt", "fast 0.1\n"}, {"mark", "b"}, {"refs", json::array()}}});
  ASSERT_TRUE(harness.main_thread().pump_until([&] {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (answers[i]->settled &&
          std::find(order.begin(), order.end(), std::to_string(i)) == order.end()) {
        order.push_back(std::to_string(i));
      }
    }
    return order.size() == answers.size();
  }));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(answers[0]->json()["said"], "run 1.5\n");
  EXPECT_EQ(answers[1]->json()["said"], "run 0.1\n");
}

// An agent that leaves a 200 MiB "PNG" (the signature, then zeros) in its
// session log. The run answers that no usable image came, nothing is stored,
// and calls answered on the main thread (one made while the run goes on, and
// the read the page makes of the art it was told of) answer at once.
TEST(ArtGenerate, HugeImageIsNotArtAndTheMainThreadStaysFree) {
  using Clock = std::chrono::steady_clock;
  CommandHarness harness;
  const std::string mark = "quillmar-p1-0000huge";
  const fs::path staged = harness.root() / "staged.jsonl";
  art::testing::write_blank_png_log(staged, mark, std::uint64_t{200} << 20);
  const fs::path log = harness.codex_home() / "sessions" / "2026" / "rollout.jsonl";
  FakeAgentOnPath agent(harness.root() / "bin", "cat >/dev/null\nmkdir -p '" +
                                                    log.parent_path().string() + "'\nmv '" +
                                                    staged.string() + "' '" + log.string() +
                                                    "'\ntouch '" + log.string() + "'\n");
  const std::string small(64, 'b');
  write_file(harness.art_dir() / (small + ".png"), "abc");

  const auto timed_read = [&](const std::string& sha256, Clock::duration& slowest) {
    const auto began = Clock::now();
    const auto answer = harness.call("quil_art_read", json{{"sha256", sha256}});
    slowest = std::max(slowest, Clock::now() - began);
    return answer;
  };
  Clock::duration during{}, after{};
  const auto began = Clock::now();
  const auto answers = harness.start("quil_art_generate", {generate_args(mark)});
  while (!answers[0]->settled && Clock::now() - began < std::chrono::minutes(2)) {
    EXPECT_TRUE(timed_read(small, during).resolved_with("data:image/png;base64,YWJj"));
    harness.main_thread().pump_until([&] { return answers[0]->settled; },
                                     std::chrono::milliseconds(50));
  }
  const auto run = Clock::now() - began;
  ASSERT_TRUE(answers[0]->settled);
  const json outcome = answers[0]->json();
  if (outcome["ok"] == "true") timed_read(outcome["sha256"].get<std::string>(), after);

  EXPECT_EQ(answers[0]->text, R"({"ok":"false","kind":"died","said":")" +
                                  std::string(art::testing::kBlankPngMessage) +
                                  R"(","limit_percent":null})");
  std::vector<fs::path> stored;
  for (const auto& entry : fs::directory_iterator(harness.art_dir())) {
    stored.push_back(entry.path());
  }
  EXPECT_EQ(stored, std::vector<fs::path>{harness.art_dir() / (small + ".png")});
  // Generous for a loaded machine under the sanitizers (3 s has been seen),
  // half the 20 s a runaway image used to hold the main thread.
  EXPECT_LT(during, std::chrono::seconds(10));
  EXPECT_LT(after, std::chrono::seconds(10));
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  std::cout << "[ figures  ] run answered after " << ms(run)
            << " ms; slowest main-thread call during it " << ms(during)
            << " ms; the page's read of its art " << ms(after) << " ms\n";
}

TEST(ArtAvailable, ResolvesWithTheProbesVerdict) {
  CommandHarness harness;
  {
    FakeAgentOnPath agent(harness.root() / "ok", "echo 'codex 1.0'; exit 0\n");
    EXPECT_TRUE(harness.call_and_wait("quil_art_available", json::object()).resolved_with(true));
  }
  {
    FakeAgentOnPath agent(harness.root() / "fails", "exit 1\n");
    EXPECT_TRUE(harness.call_and_wait("quil_art_available", json::object()).resolved_with(false));
  }
}

}  // namespace
}  // namespace quillmar::commands
