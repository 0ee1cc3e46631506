// Runs generate_art against a fake agent: an executable script named codex,
// written per test, that records what it received and then writes the session
// logs, error stream and exit code each case asks for.

#include "art/generate.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <thread>

#include "art/agent_process.h"
#include "art/codec.h"
#include "art/probe.h"
#include "art/test_log_lines.h"
#include "base/testing/temp_dir.h"

namespace quillmar::art {

// Printed as the outcome's JSON so that a failed EXPECT_EQ on two outcomes shows their fields
// instead of raw bytes.
void PrintTo(const ArtOutcome& outcome, std::ostream* out) { *out << outcome_json(outcome); }

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillmar::testing::read_file;
using quillmar::testing::write_file;
using testing::assistant_line;
using testing::base64;
using testing::fake_png;
using testing::input_image_line;
using testing::log_text;
using testing::prompt_line;
using testing::rate_limits_line;
using testing::result_line;
using testing::tool_call_line;

// Every request carries this mark; a session log counts only if its prompt holds it, as
// LogWithoutMarkIsIgnored shows.
constexpr std::string_view kMark = "quillmar-p1-1a2b3c4d";
// Only this prompt names the image tool. A log with it and no image answers kDied, while the same
// log with kPromptWithoutTool answers kNoTool, per the scenarios below.
const std::string kPromptWithMark =
    prompt_line("Draw panel p1 with image_gen.\\n印: " + std::string(kMark));
const std::string kPromptWithoutTool = prompt_line("Draw panel p1.\\n印: " + std::string(kMark));

// Splits NUL-terminated records: a, NUL, b, NUL gives {a, b} because the loop stops once start
// reaches the end, so a trailing NUL adds no empty part. A last record with no NUL is still taken,
// and empty input gives none.
std::vector<std::string> split_nul(const std::string& bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    parts.push_back(bytes.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Single quotes keep spaces in the temporary paths as one shell word.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// One temporary codex home with a fake agent in its own bin folder.
class FakeAgent {
 public:
  // Writes the fake's script once; each case then swaps only case.sh or probe.sh, which the script
  // sources. Before the case runs, it records its signal mask, arguments, environment and working
  // folder. On --version it first records the environment to probe-env and runs probe.sh; the
  // default probe exits, so a probe never reaches the recording steps.
  FakeAgent() {
    fs::create_directories(bin());
    fs::create_directories(record());
    write_file(bin() / "codex",
               "#!/bin/sh\n"
               "rec=" +
                   quoted(record()) +
                   "\n"
                   "if [ \"$1\" = --version ]; then\n"
                   "  env -0 > \"$rec/probe-env\"\n"
                   "  . " +
                   quoted(root() / "probe.sh") +
                   "\n"
                   "fi\n"
                   // The mask the agent started with, read by the shell's builtins ahead
                   // of every external command: dash blocks every signal while it waits
                   // for a child and empties its own mask once it has started one, so a
                   // read through a child, or after one, never sees the inherited mask.
                   "while read -r key value; do\n"
                   "  [ \"$key\" = SigBlk: ] && echo \"$key $value\" > \"$rec/blocked\"\n"
                   "done < /proc/$$/status\n"
                   "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$rec/argv\"\n"
                   "env -0 > \"$rec/env\"\n"
                   "pwd -P > \"$rec/cwd\"\n"
                   ". " +
                   quoted(root() / "case.sh") + "\n");
    // owner_all sets the execute bit, which find_agent_program needs; without it the fake would
    // not be found and runs would answer unavailable.
    fs::permissions(bin() / "codex", fs::perms::owner_all);
    // The default case only drains the prompt and exits 0, leaving no session log.
    behave("cat > \"$rec/prompt\"\n");
    probe_behaves("echo 'codex-cli 0.0.0'; exit 0\n");
  }

  const fs::path& root() const { return temp_.path(); }
  fs::path bin() const { return root() / "bin"; }
  fs::path record() const { return root() / "record"; }
  // Nothing creates this folder until a case writes a log; MissingSessionsFolderIsNoRecord and the
  // missing-agent test rely on that.
  fs::path sessions() const { return root() / "codex-home" / "sessions"; }
  fs::path work() const { return root() / "codex-home" / "quillmar-work"; }
  fs::path art() const { return root() / "data" / "art"; }

  // The shell commands run after the fake has recorded its command line.
  void behave(const std::string& body) { write_file(root() / "case.sh", body); }
  void probe_behaves(const std::string& body) { write_file(root() / "probe.sh", body); }

  // A behaviour that reads the prompt, writes the logs (each last written
  // `age` seconds before now), prints to its error stream and exits.
  struct Log {
    // age backdates the log's modification time. Ages 1 and 3 still fall in the run's window,
    // while 60 falls outside it, as the scenarios show.
    std::string relative;
    std::string text;
    int age = 1;
  };
  // The test stages log texts and the error stream as files and the script copies them, so their
  // bytes never pass through shell quoting. before_exit runs after the error stream is written and
  // before the exit.
  void behave(const std::vector<Log>& logs, const std::string& error_stream, int exit_code,
              const std::string& before_exit = "") {
    std::string body = "cat > \"$rec/prompt\"\n";
    for (std::size_t i = 0; i < logs.size(); ++i) {
      const fs::path staged = root() / "staged" / std::to_string(i);
      const fs::path target = sessions() / logs[i].relative;
      write_file(staged, logs[i].text);
      body += "mkdir -p " + quoted(target.parent_path()) + "\n";
      body += "cp " + quoted(staged) + " " + quoted(target) + "\n";
      // The current epoch seconds minus the age, given to touch as an @-prefixed time.
      body += "touch -d \"@$(( $(date +%s) - " + std::to_string(logs[i].age) + " ))\" " +
              quoted(target) + "\n";
    }
    write_file(root() / "staged" / "stderr", error_stream);
    body += "cat " + quoted(root() / "staged" / "stderr") + " >&2\n";
    body += before_exit;
    body += "exit " + std::to_string(exit_code) + "\n";
    behave(body);
  }

  // The mark is given twice: inside the prompt's last line and on its own in the request. The
  // model is left unset.
  ArtRequest request(std::string_view mark = kMark) const {
    return ArtRequest{"Draw panel p1.\n印: " + std::string(mark),
                      std::string(mark),
                      {},
                      sessions(),
                      work(),
                      art(),
                      std::nullopt};
  }
  // Only the fake's bin folder is searched, so no real agent on PATH can answer; 30 s is the
  // default limit here.
  AgentLaunch launch(std::chrono::milliseconds limit = 30s) const { return {{bin()}, limit}; }

  // The first element is the path the script ran as, which is the program path generate_art found.
  std::vector<std::string> argv() const { return split_nul(read_file(record() / "argv")); }
  std::vector<std::string> env(const char* file = "env") const {
    return split_nul(read_file(record() / file));
  }

 private:
  quillmar::testing::TempDir temp_;
};

// Matches a name only when '=' follows it, so PATH matches PATH=/bin but not PATHEXT=x. The size
// check keeps the index in range.
bool has_variable(const std::vector<std::string>& env, std::string_view name) {
  return std::any_of(env.begin(), env.end(), [&](const std::string& entry) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
  });
}

// ---------------------------------------------------------------------------
// What the run answers for each kind of session log, error stream and exit code.

const std::string kImageA = fake_png(1, 900);
const std::string kImageB = fake_png(2, 1200);
// Used as a reference image: when the agent writes it back, it must not count as the result.
const std::string kEcho = fake_png(3, 700);

// One parameterised case. prepare runs before the logs are staged, reference_images become files
// passed as refs, and mark replaces kMark in the request.
struct Scenario {
  std::string name;
  std::vector<FakeAgent::Log> logs;
  std::string error_stream;
  int exit_code = 0;
  ArtOutcome expected;
  std::string mark = std::string(kMark);
  std::vector<std::string> reference_images = {};  // stored and passed as refs
  std::function<void(const FakeAgent&)> prepare = {};
};

// The expected hash and size come from the image itself, so the test can also check the stored
// file against them.
Generated generated(const std::string& image) { return Generated{sha256_hex(image), image.size()}; }
NotGenerated not_generated(FailureKind kind, std::string said = "",
                           std::optional<double> limit = std::nullopt) {
  return NotGenerated{kind, std::move(said), limit};
}

// A Base64 text of exactly `length` characters (a multiple of four).
std::string base64_of_length(unsigned seed, std::size_t length) {
  // length / 4 * 3 bytes encode to exactly length characters when length is a multiple of four:
  // 500 gives 375 bytes, matching fake_png(5, 375) in ResultOf500BytesIsTaken.
  return base64(fake_png(seed, length / 4 * 3));
}

std::vector<Scenario> scenarios() {
  // A nested relative folder, so finding a log means walking down several levels.
  const std::string day = "2026/12/14/";
  // 300 x characters, 150 three-byte Japanese characters, one invalid byte, then end and a
  // newline. The last 400 scalar values keep the 150 + 1 + 4 = 155 that follow the x run plus 245
  // x characters, and the invalid byte comes back as U+FFFD.
  const std::string stderr_tail_source = std::string(300, 'x') + [] {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "日本語";
    return text;
  }() + "\xFF" + "end\n";
  const std::string stderr_tail_expected = std::string(245, 'x') + [] {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "日本語";
    return text;
  }() + "\xEF\xBF\xBD" + "end\n";
  // Within one result line, the 500-character value is taken in place of image B after it, while a
  // 499-character value is passed over for B. The two cases fix where that length threshold lies.
  const std::string result_500 = base64_of_length(5, 500);
  const std::string refusal_escaped =
      "\\u7533\\u3057\\u8a33\\u3042\\u308a\\u307e\\u305b\\u3093\\u304c\\u3001\\u3053\\u306e\\u753b"
      "\\u50cf\\u306f\\u304a\\u4f5c\\u308a\\u3067\\u304d\\u307e\\u305b\\u3093";
  // Among the rules pinned here: an image anywhere in the window's marked logs beats any message
  // or exit code, and with none the newest marked log answers. A nine-character message such as
  // All done. is never said, so the earlier one is. The highest rate-limit percent across lines is
  // kept, and an empty mark accepts the newest log in the window. Only lowercase .jsonl files that
  // are valid UTF-8 are read.
  return {
      {"ImageInResult",
       {{day + "a.jsonl",
         log_text({kPromptWithMark, tool_call_line("call_1"), result_line(base64(kImageA))})}},
       "",
       0,
       generated(kImageA)},
      {"ImageInInputImageOfCollectedCall",
       {{day + "a.jsonl", log_text({kPromptWithMark, tool_call_line("call_7"),
                                    input_image_line("call_7", base64(kImageA))})}},
       "",
       0,
       generated(kImageA)},
      {"InputImageWithoutCollectedCallIsNoImage",
       {{day + "a.jsonl", log_text({kPromptWithoutTool, input_image_line("call_7", base64(kImageA)),
                                    assistant_line("I could not find the tool.")})}},
       "",
       0,
       not_generated(FailureKind::kNoTool, "I could not find the tool.")},
      {"EmptyCallIdMakesEveryInputImageQualify",
       {{day + "a.jsonl", log_text({kPromptWithMark, tool_call_line(""),
                                    input_image_line("call_9", base64(kImageA))})}},
       "",
       0,
       generated(kImageA)},
      {"ResultOf499BytesIsPassedOver",
       {{day + "a.jsonl",
         log_text({kPromptWithMark,
                   result_line(std::string(499, 'A') + R"(","result":")" + base64(kImageB))})}},
       "",
       0,
       generated(kImageB)},
      {"ResultOf500BytesIsTaken",
       {{day + "a.jsonl", log_text({kPromptWithMark, result_line(result_500 + R"(","result":")" +
                                                                 base64(kImageB))})}},
       "",
       0,
       Generated{sha256_hex(fake_png(5, 375)), 375}},
      {"LastDecodableCandidateWins",
       {{day + "a.jsonl",
         log_text({kPromptWithMark, result_line(base64(kImageA)), result_line(base64(kImageB)),
                   // Non-zero trailing bits: not canonical, so not an image.
                   result_line(std::string(598, 'A') + "B=")})}},
       "",
       0,
       generated(kImageB)},
      {"ImageOnlyInOlderLog",
       {{day + "new.jsonl",
         log_text({kPromptWithMark, assistant_line("Still working on the picture.")}), 1},
        {day + "old.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))}), 3}},
       "",
       0,
       generated(kImageA)},
      {"NoImageAnywhereAnswersFromNewestLog",
       {{day + "new.jsonl",
         log_text({kPromptWithoutTool, assistant_line("Here is my plan for the panel."),
                   rate_limits_line("10", "5")}),
         1},
        {day + "old.jsonl",
         log_text({kPromptWithMark, assistant_line("I cannot draw this one."),
                   rate_limits_line("90", "5")}),
         3}},
       "",
       0,
       not_generated(FailureKind::kNoTool, "Here is my plan for the panel.", 10.0)},
      {"EchoedReferenceIsSkipped",
       {{day + "a.jsonl",
         log_text({kPromptWithMark, result_line(base64(kImageA)), result_line(base64(kEcho))})}},
       "",
       0,
       generated(kImageA),
       std::string(kMark),
       {kEcho}},
      {"EscapedJapaneseRefusal",
       {{day + "a.jsonl", log_text({kPromptWithMark, assistant_line(refusal_escaped)})}},
       "",
       0,
       not_generated(FailureKind::kRefused, "申し訳ありませんが、この画像はお作りできません")},
      {"CapitalIBeforeCannotIsRefusal",
       {{day + "a.jsonl",
         log_text({kPromptWithoutTool, assistant_line("I CANNOT create that image.")})}},
       "",
       0,
       not_generated(FailureKind::kRefused, "I CANNOT create that image.")},
      {"NineCharacterMessageIsNeverSaid",
       {{day + "a.jsonl", log_text({kPromptWithMark, assistant_line("The tool stopped halfway."),
                                    assistant_line("All done.")})}},
       "",
       0,
       not_generated(FailureKind::kDied, "The tool stopped halfway.")},
      {"RateLimitMaximumAcrossLines",
       {{day + "a.jsonl", log_text({kPromptWithoutTool, rate_limits_line("12.5", "99.5"),
                                    rate_limits_line("100", "3")})}},
       "",
       0,
       not_generated(FailureKind::kNoTool, "", 100.0)},
      {"ImageToolNamedOnlyInPromptMeansDied",
       {{day + "a.jsonl",
         log_text({kPromptWithMark, assistant_line("Nothing came back from it.")})}},
       "",
       0,
       not_generated(FailureKind::kDied, "Nothing came back from it.")},
      {"NoLogIsNoRecord", {}, "", 0, not_generated(FailureKind::kNoRecord)},
      {"FailedExitWithoutMessageTakesErrorStream",
       {},
       "error: model overloaded\n",
       1,
       not_generated(FailureKind::kDied, "error: model overloaded\n")},
      {"FailedExitWithSilentErrorStream", {}, "", 1, not_generated(FailureKind::kDied)},
      {"ErrorStreamTailIsLast400ScalarValues",
       {},
       stderr_tail_source,
       2,
       not_generated(FailureKind::kDied, stderr_tail_expected)},
      {"FailedExitKeepsRefusalMessage",
       {{day + "a.jsonl",
         log_text({kPromptWithMark, assistant_line("I can't help with that request.")})}},
       "fatal\n",
       1,
       not_generated(FailureKind::kRefused, "I can't help with that request.")},
      {"FailedExitKeepsLimitOfSilentLog",
       {{day + "a.jsonl", log_text({kPromptWithoutTool, rate_limits_line("42", "7")})}},
       "stream disconnected\n",
       1,
       not_generated(FailureKind::kDied, "stream disconnected\n", 42.0)},
      {"FailedExitWithImageIsGenerated",
       {{day + "a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}},
       "killed\n",
       137,
       generated(kImageA)},
      {"EmptyMarkTakesNewestLogInWindow",
       {{day + "new.jsonl",
         log_text({prompt_line("another job"), assistant_line("Message of the newest log.")}), 1},
        {day + "old.jsonl",
         log_text({prompt_line("older job"), assistant_line("Message of the older log.")}), 3}},
       "",
       0,
       not_generated(FailureKind::kNoTool, "Message of the newest log."),
       ""},
      {"MissingSessionsFolderIsNoRecord", {}, "", 0, not_generated(FailureKind::kNoRecord)},
      {"CapitalisedExtensionIsNotRead",
       {{day + "a.JSONL", log_text({kPromptWithMark, result_line(base64(kImageA))})}},
       "",
       0,
       not_generated(FailureKind::kNoRecord)},
      {"LogOutsideTimeWindowIsNotRead",
       {{day + "a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))}), 60}},
       "",
       0,
       not_generated(FailureKind::kNoRecord)},
      {"LogWithoutMarkIsIgnored",
       {{day + "a.jsonl",
         log_text({prompt_line("someone else's job"), result_line(base64(kImageA))})}},
       "",
       0,
       not_generated(FailureKind::kNoRecord)},
      {"LogThatIsNotUtf8IsIgnored",
       {{day + "a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA)), "\xC3\x28"})}},
       "",
       0,
       not_generated(FailureKind::kNoRecord)},
      {"FolderLinkCycleIsWalkedOnce",
       {{day + "a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}},
       "",
       0,
       generated(kImageA),
       std::string(kMark),
       {},
       [](const FakeAgent& agent) {
         // Both links lead back into the sessions folder and make cycles; the walk must still end
         // and find the one image.
         fs::create_directories(agent.sessions() / "2026");
         fs::create_directory_symlink("..", agent.sessions() / "2026" / "up");
         fs::create_directory_symlink(agent.sessions(), agent.sessions() / "again");
       }},
  };
}

// Names each case in failure output.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class GenerateScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(GenerateScenarioTest, AnswersOutcome) {
  const Scenario& scenario = GetParam();
  FakeAgent agent;
  if (scenario.prepare) scenario.prepare(agent);
  agent.behave(scenario.logs, scenario.error_stream, scenario.exit_code);
  ArtRequest request = agent.request(scenario.mark);
  // References go under refs/ in the test folder, outside the sessions folder, and reach the run
  // in order.
  for (std::size_t i = 0; i < scenario.reference_images.size(); ++i) {
    const fs::path ref = agent.root() / "refs" / (std::to_string(i) + ".png");
    write_file(ref, scenario.reference_images[i]);
    request.refs.push_back(ref);
  }

  const auto outcome = generate_art(request, agent.launch());

  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  EXPECT_EQ(*outcome, scenario.expected);
  // A generated outcome must leave its file as <hash>.png in the art folder, with the recorded
  // size and hash.
  if (const auto* image = std::get_if<Generated>(&*outcome)) {
    const std::string stored = read_file(agent.art() / (image->sha256 + ".png"));
    EXPECT_EQ(stored.size(), image->bytes);
    EXPECT_EQ(sha256_hex(stored), image->sha256);
  }
}

// Scenario names become test names, so each must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(Logs, GenerateScenarioTest, ::testing::ValuesIn(scenarios()),
                         [](const auto& param_info) { return param_info.param.name; });

// ---------------------------------------------------------------------------
// What the agent receives.

struct CommandLineCase {
  // In expected_after_program, an argument starting with @ stands for that name under the test
  // folder, resolved when the test runs.
  std::string name;
  std::optional<std::string> model;
  std::vector<std::string> refs;  // names under the test folder; "missing" is never created
  std::vector<std::string> expected_after_program;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, PassesExactArguments) {
  const CommandLineCase& c = GetParam();
  FakeAgent agent;
  ArtRequest request = agent.request();
  request.model = c.model;
  // missing is passed without a file: the run hashes what it can read and still passes every ref
  // on.
  for (const std::string& name : c.refs) {
    if (name != "missing") write_file(agent.root() / name, "reference");
    request.refs.push_back(agent.root() / name);
  }
  ASSERT_TRUE(generate_art(request, agent.launch()).ok());

  std::vector<std::string> expected{(agent.bin() / "codex").string()};
  for (const std::string& argument : c.expected_after_program) {
    expected.push_back(argument.starts_with("@") ? (agent.root() / argument.substr(1)).string()
                                                 : argument);
  }
  EXPECT_EQ(agent.argv(), expected);
}

// Refs keep request order, and a name with a space stays one argument.
INSTANTIATE_TEST_SUITE_P(Requests, CommandLineTest,
                         ::testing::Values(CommandLineCase{"NoModelNoRefs",
                                                           std::nullopt,
                                                           {},
                                                           {"exec", "--sandbox", "workspace-write",
                                                            "--skip-git-repo-check", "-"}},
                                           CommandLineCase{"ModelAndRefsInOrder",
                                                           "gpt-image",
                                                           {"b.png", "missing", "a b.png"},
                                                           {"exec", "--sandbox", "workspace-write",
                                                            "--skip-git-repo-check", "-m",
                                                            "gpt-image", "-i", "@b.png", "-i",
                                                            "@missing", "-i", "@a b.png", "-"}}),
                         [](const auto& param_info) { return param_info.param.name; });

// Sets a process-wide variable for one scope and then restores the earlier value, or removes the
// variable if there was none. name must outlive the object; every caller passes a literal.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(GenerateArt, AgentGetsPromptWorkFolderAndEnvironmentWithoutApiKeys) {
  FakeAgent agent;
  const ScopedVariable openai("OPENAI_API_KEY", "sk-secret");
  const ScopedVariable codex("CODEX_API_KEY", "cx-secret");
  const ScopedVariable kept("QUILLMAR_ART_TEST_KEPT", "yes");
  ArtRequest request = agent.request();
  // The 300 000-byte prompt is larger than a default Linux pipe buffer, so it only arrives whole
  // if the run keeps writing while the agent reads.
  request.prompt = "一行目\n" + std::string(300'000, 'p') + "\n印: " + std::string(kMark);

  ASSERT_TRUE(generate_art(request, agent.launch()).ok());

  EXPECT_EQ(read_file(agent.record() / "prompt"), request.prompt);
  // Compared canonically, since pwd -P resolves links in the temporary path.
  EXPECT_EQ(read_file(agent.record() / "cwd"), fs::canonical(agent.work()).string() + "\n");
  const auto env = agent.env();
  EXPECT_FALSE(has_variable(env, "OPENAI_API_KEY"));
  EXPECT_FALSE(has_variable(env, "CODEX_API_KEY"));
  EXPECT_TRUE(has_variable(env, "QUILLMAR_ART_TEST_KEPT"));
  EXPECT_TRUE(has_variable(env, "PATH"));
  // The run blocks SIGPIPE for its own writes; the agent must not inherit that.
  const std::string blocked = read_file(agent.record() / "blocked");
  ASSERT_EQ(blocked.rfind("SigBlk:", 0), 0u) << blocked;
  // SigBlk holds the blocked mask in hex, with bit n - 1 standing for signal n. substr(7) drops
  // the label, and stoull skips the whitespace after it.
  const unsigned long long mask = std::stoull(blocked.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ULL << (SIGPIPE - 1)), 0u) << blocked;
}

TEST(GenerateArt, FindsAgentFirstOnPath) {
  FakeAgent agent;
  // The executable's own folder comes first; a stray agent there would win.
  ASSERT_FALSE(fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "codex"));
  // Calls the one-argument generate_art, so the default folders and the 20-minute limit apply; the
  // fake is found only because its folder is put first on PATH.
  const std::string path = agent.bin().string() + ":" + std::getenv("PATH");
  const ScopedVariable on_path("PATH", path.c_str());
  agent.behave({{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}}, "", 0);

  const auto outcome = generate_art(agent.request());

  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(*outcome, ArtOutcome{generated(kImageA)});
}

TEST(GenerateArt, MissingAgentIsUnavailableAndTouchesOnlyItsFolders) {
  FakeAgent agent;
  // A folder list holding only a folder that does not exist makes the agent unavailable. The work
  // and art folders are still made, but the sessions folder and the fake's record are not.
  const auto outcome = generate_art(agent.request(), AgentLaunch{{agent.root() / "empty"}, 30s});

  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome_json(*outcome),
            R"({"ok":"false","kind":"unavailable","said":"","limit_percent":null})");
  EXPECT_TRUE(fs::is_directory(agent.work()));
  EXPECT_TRUE(fs::is_directory(agent.art()));
  EXPECT_FALSE(fs::exists(agent.sessions()));
  EXPECT_FALSE(fs::exists(agent.record() / "argv"));
}

TEST(GenerateArt, RefusesAModelTheAgentCouldMistakeBeforeAnythingRuns) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "the model name is empty"},
      {"-", "the model name begins with \"-\", as the agent's options do"},
      {"--dangerously-bypass-approvals-and-sandbox",
       "the model name begins with \"-\", as the agent's options do"},
      {std::string("gpt\0x", 5), "the model name holds a NUL character"},
      {"gpt\n--x", "the model name holds a line break"},
      {"gpt\r", "the model name holds a line break"},
      {"gpt\xE2\x80\xA8", "the model name holds a line break"},
  };
  for (const auto& [model, problem] : cases) {
    // A fresh fake per name, so the absence of the work folder and of any recorded arguments is
    // checked for each refusal on its own.
    FakeAgent agent;
    ArtRequest request = agent.request();
    request.model = model;
    const auto outcome = generate_art(request, agent.launch());
    ASSERT_FALSE(outcome.ok()) << model;
    EXPECT_EQ(outcome.error().message, problem) << model;
    EXPECT_FALSE(fs::exists(agent.record() / "argv")) << model;
    EXPECT_FALSE(fs::exists(agent.work())) << model;
  }
  // Names that merely contain a dash or other characters are passed on.
  for (const std::string model : {"gpt-image-1", "o4 mini", "モデル"}) {
    // An empty answer means the name is accepted.
    EXPECT_FALSE(model_name_problem(model)) << model;
  }
}

TEST(GenerateArt, StoredArtIsReadableByItsOwnerOnly) {
  FakeAgent agent;
  agent.behave({{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}}, "", 0);
  ASSERT_TRUE(generate_art(agent.request(), agent.launch()).ok());
  // The art folder must be owner-only (0700) and the stored image owner read and write only.
  const auto art_mode = fs::status(agent.art()).permissions();
  EXPECT_EQ(art_mode, fs::perms::owner_all);
  const auto file = agent.art() / (sha256_hex(kImageA) + ".png");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(GenerateArt, TimedOutAgentIsStoppedAndDied) {
  FakeAgent agent;
  // exec makes sleep the agent process itself, so the run can only end through its time limit.
  agent.behave("exec sleep 30\n");
  const auto began = std::chrono::steady_clock::now();

  const auto outcome = generate_art(agent.request(), agent.launch(1s));

  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  ASSERT_TRUE(outcome.ok());
  const auto* failed = std::get_if<NotGenerated>(&*outcome);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->kind, FailureKind::kDied);
  // 1 000 ms divides by a second but not by a minute, so the message counts seconds.
  EXPECT_EQ(failed->said, "codex が 1 秒以内に終わらなかったため、時間切れとして止めました");
  EXPECT_EQ(failed->limit_percent, std::nullopt);
}

// What the tests read of a process's /proc/<pid>/stat.
struct ProcessStat {
  std::string name;
  char state = 0;
  pid_t parent = 0;
  pid_t group = 0;
};

// The processes for which `keep` holds; those gone meanwhile are passed over.
std::vector<pid_t> processes_where(const std::function<bool(const ProcessStat&)>& keep) {
  std::vector<pid_t> found;
  // Scans the numeric /proc entries; a process that ends between listing and reading has no stat
  // line and is skipped.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // gone meanwhile
    // The command name may hold spaces or parentheses, so the last ')' ends it; close + 2 skips
    // that ')' and the space after it.
    const auto open = line.find('('), close = line.rfind(')');
    ProcessStat process{line.substr(open + 1, close - open - 1)};
    std::istringstream fields(line.substr(close + 2));
    fields >> process.state >> process.parent >> process.group;
    if (keep(process)) found.push_back(std::stoi(pid));
  }
  return found;
}

// The processes of the group that are still running; a zombie has ended.
std::vector<pid_t> running_in_group(pid_t group) {
  return processes_where([group](const ProcessStat& process) {
    return process.group == group && process.state != 'Z';
  });
}

// The character two past the last ')' is the state; a missing process gives no line and counts as
// not running.
bool is_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  return std::getline(stat, line) && line[line.rfind(')') + 2] != 'Z';
}

// An agent that starts a child of its own and waits for it: its own pid, its
// process group and its child's pid are left in the record folder.
constexpr std::string_view kAgentWithChild =
    "echo \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" > \"$rec/group\"\n"
    "sleep 100000 &\n"
    "echo $! > \"$rec/child\"\n"
    "wait\n";

// How long an ended group may take to be gone from /proc. A fault leaves the
// agent's child running for good (it sleeps for a day), so a bound a loaded
// machine always meets still catches it.
constexpr auto kGoneBound = 30s;

// Waits up to `bound` for none of the group's processes, nor of the given
// ones, to be running.
bool all_gone_within(std::chrono::milliseconds bound, std::optional<pid_t> group,
                     const std::vector<pid_t>& pids) {
  // Polls every 20 ms until the deadline. The final check, not the loop, gives the answer, so a
  // bound that runs out while the last process is ending still passes.
  const auto any_left = [&] {
    return (group && !running_in_group(*group).empty()) ||
           std::any_of(pids.begin(), pids.end(), is_running);
  };
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline && any_left()) {
    std::this_thread::sleep_for(20ms);
  }
  return !any_left();
}

// Waits until the agent has written where its child is; its group, then.
pid_t wait_for_agent_with_child(const FakeAgent& agent) {
  // The child file is written only after sleep has started, so a non-empty file means the agent
  // and its child are both up. The first number of the group file is the agent's pid, and the
  // result is 0 if that file was never written; callers detect this through an empty child file.
  const auto deadline = std::chrono::steady_clock::now() + kGoneBound;
  while (std::chrono::steady_clock::now() < deadline &&
         (!fs::exists(agent.record() / "child") || fs::file_size(agent.record() / "child") == 0)) {
    std::this_thread::sleep_for(20ms);
  }
  std::istringstream group_line(read_file(agent.record() / "group"));
  pid_t leader = 0;
  group_line >> leader;
  return leader;
}

TEST(GenerateArt, TimeOutEndsTheAgentsWholeProcessGroup) {
  FakeAgent agent;
  agent.behave(std::string(kAgentWithChild));

  // Time enough for the agent to start its child on a loaded machine, where
  // starting a shell and a process may take seconds.
  const auto outcome = generate_art(agent.request(), agent.launch(10s));

  ASSERT_TRUE(outcome.ok());
  const auto* failed = std::get_if<NotGenerated>(&*outcome);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->kind, FailureKind::kDied);
  std::istringstream group_line(read_file(agent.record() / "group"));
  pid_t leader = 0, group = 0;
  group_line >> leader >> group;
  const std::string child_line = read_file(agent.record() / "child");
  ASSERT_FALSE(child_line.empty()) << "the agent's child had not started by the time-out";
  const pid_t child = std::stoi(child_line);
  // The agent must lead a process group of its own; only then does ending that group also end the
  // sleeping child.
  EXPECT_EQ(group, leader) << "the agent is not in a process group of its own";
  EXPECT_TRUE(all_gone_within(kGoneBound, group, {child}))
      << "the agent's child outlived the time-out";
  EXPECT_EQ(running_in_group(group), std::vector<pid_t>{});
  // Kills a leftover child so that a failing check does not leave it running.
  if (is_running(child)) kill(child, SIGKILL);
}

// These run in a process of their own (the death test's), and answer its exit
// code: they end the program's agents for good, or the program itself.
int end_agent_groups_during_a_run() {
  FakeAgent agent;
  agent.behave(std::string(kAgentWithChild));
  std::optional<Result<ArtOutcome, ArtIoError>> outcome;
  // The run blocks on its own thread so this one can end the agent groups while it waits.
  std::thread run([&] { outcome.emplace(generate_art(agent.request(), agent.launch())); });
  const pid_t group = wait_for_agent_with_child(agent);
  const std::string child_line = read_file(agent.record() / "child");
  // The groups are still ended and the thread joined before answering, so the process exits with
  // the code rather than hanging.
  if (child_line.empty()) {
    end_agent_groups();
    run.join();
    return 8;  // the agent's child never started
  }
  const pid_t child = std::stoi(child_line);
  const auto began = std::chrono::steady_clock::now();
  // end_agent_groups must interrupt the blocked run, which then answers the program-ending error
  // rather than a time-out.
  end_agent_groups();
  run.join();
  // Well within the run's 30 s limit, with room for a busy machine.
  if (std::chrono::steady_clock::now() - began > 10s) return 2;
  if (!outcome || outcome->ok() ||
      outcome->error().message != "the agent was stopped because the program is ending")
    return 3;
  if (!all_gone_within(kGoneBound, group, {child})) return 4;
  // One that starts afterwards is ended at once, not at its time-out.
  fs::remove(agent.record() / "child");
  const auto late_began = std::chrono::steady_clock::now();
  const auto late = generate_art(agent.request(), agent.launch());
  if (std::chrono::steady_clock::now() - late_began > 10s) return 7;
  if (late.ok() || late.error().message != outcome->error().message) return 5;
  // Ended so soon, it has seldom got as far as starting its child.
  const std::string late_child = read_file(agent.record() / "child");
  // The late agent may be ended before it writes its child; when it does write one, that child
  // must be gone too.
  if (!late_child.empty() && !all_gone_within(kGoneBound, std::nullopt, {std::stoi(late_child)}))
    return 6;
  return 0;
}

// The direct children of `parent` named `name`.
std::vector<pid_t> children_named(pid_t parent, std::string_view name) {
  // Direct children only: the parent pid in stat must equal parent, and the command name must
  // match exactly.
  return processes_where(
      [&](const ProcessStat& process) { return process.parent == parent && process.name == name; });
}

// A program that runs the agent on a thread of its own and is killed
// outright (SIGKILL) while the agent and its child run, with no chance to end
// anything: the agent's whole group ends all the same, and so does the guard
// that ended it. Answers 0, or which check failed.
int kill_a_program_during(const std::function<void(const FakeAgent&)>& work) {
  FakeAgent agent;
  agent.behave(std::string(kAgentWithChild));
  // The probe also gets the child-starting behaviour, so the probe case leaves a group running to
  // be killed.
  agent.probe_behaves(std::string(kAgentWithChild));
  // The forked copy runs work on a detached thread and pauses forever, so only the parent's
  // SIGKILL ends it.
  const pid_t program = fork();
  if (program == 0) {
    std::thread([&] { work(agent); }).detach();
    for (;;) pause();
  }
  const pid_t leader = wait_for_agent_with_child(agent);
  const std::string child_line = read_file(agent.record() / "child");
  if (leader <= 0 || child_line.empty()) {
    kill(program, SIGKILL);
    return 1;
  }
  const pid_t child = std::stoi(child_line);
  // Guards are listed before the kill, while the program is still their parent; exactly one must
  // exist.
  const std::vector<pid_t> guards = children_named(program, "quillmar-guard");
  const auto began = std::chrono::steady_clock::now();
  kill(program, SIGKILL);
  // Reaping the killed program first keeps it from lingering as a zombie while its agent's group
  // is watched.
  waitpid(program, nullptr, 0);
  // About a second is what a user may wait; a loaded machine gets more.
  const bool gone = all_gone_within(kGoneBound, leader, {leader, child});
  std::printf("the agent's group was gone %lld ms after the program was killed\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - began)
                                         .count()));
  // Whatever survived is killed here so that a failing case leaves no processes behind; the
  // verdict was already taken above.
  for (const pid_t left : running_in_group(leader)) kill(left, SIGKILL);
  if (!gone) return 2;
  if (guards.size() != 1) return 3;
  if (!all_gone_within(kGoneBound, std::nullopt, guards)) return 4;
  return 0;
}

TEST(AgentGroupsDeathTest, EndingTheProgramEndsEveryAgentsGroupAndItsRun) {
  // The threadsafe style runs the death test in a freshly started copy of this test binary; the
  // helper's return value becomes that copy's exit code.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(end_agent_groups_during_a_run()), ::testing::ExitedWithCode(0), "");
}

TEST(AgentGroupsDeathTest, AgentsWholeGroupEndsWhenTheProgramIsKilledOutright) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The same outright kill is tried while a generation runs and while the availability probe runs.
  const std::pair<const char*, std::function<void(const FakeAgent&)>> cases[] = {
      {"during a run",
       [](const FakeAgent& agent) { (void)generate_art(agent.request(), agent.launch()); }},
      {"during the availability probe",
       [](const FakeAgent& agent) { (void)art_available({agent.bin()}, 30s); }},
  };
  for (const auto& [name, work] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EXIT(std::exit(kill_a_program_during(work)), ::testing::ExitedWithCode(0), "");
  }
}

// What an agent runs last to leave a child of its own on its output and error
// streams, and tell the test the child's pid.
constexpr std::string_view kLeaveChildOnPipes = "sleep 100000 &\necho $! > \"$rec/child\"\n";

// An agent that exits while a child it started still holds its output and
// error streams: the run answers soon after the agent's exit as it would have
// without the child (from the session log, else from what the agent said and
// its exit code), and the child ends with the rest of the agent's group.
TEST(GenerateArt, AgentThatExitsLeavingAChildOnItsPipesIsAnsweredAtItsExit) {
  struct Case {
    const char* name;
    std::vector<FakeAgent::Log> logs;
    std::string error_stream;
    int exit_code;
    ArtOutcome expected;
  };
  const Case cases[] = {
      {"image in the session log",
       {{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}},
       "",
       0,
       generated(kImageA)},
      {"failure said on the error stream",
       {},
       "error: model overloaded\n",
       1,
       not_generated(FailureKind::kDied, "error: model overloaded\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAgent agent;
    // The child started by before_exit inherits the agent's output and error streams, so those
    // streams do not reach end of file when the agent exits.
    agent.behave(c.logs, c.error_stream, c.exit_code, std::string(kLeaveChildOnPipes));

    // Far beyond the moment the agent exits: a run held by the child's pipes
    // answers "timed out" at this limit instead.
    const auto outcome = generate_art(agent.request(), agent.launch(30s));

    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_EQ(*outcome, c.expected);
    const std::string child_line = read_file(agent.record() / "child");
    ASSERT_FALSE(child_line.empty()) << "the agent did not start its child";
    const pid_t child = std::stoi(child_line);
    EXPECT_TRUE(all_gone_within(kGoneBound, std::nullopt, {child}))
        << "the agent's child outlived the run";
    if (is_running(child)) kill(child, SIGKILL);
  }
}

// Makes pidfd_open fail for this process and all it starts, as on a kernel
// older than 5.3 or in a sandbox that filters it; true once it does.
bool refuse_pidfds() {
  // Loads the syscall number; if it is pidfd_open, the next instruction fails the call with
  // ENOSYS, otherwise the jump skips to allowing it.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // PR_SET_NO_NEW_PRIVS lets an unprivileged process install the filter. The filter then binds
  // this process and every child for good, which is why its callers run in a death test's process.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    return false;
  // Confirms the filter by calling pidfd_open on this process.
  return syscall(SYS_pidfd_open, getpid(), 0) < 0 && errno == ENOSYS;
}

// The lingering child on a system without pidfds; answers 0, or which check
// failed.
int answer_a_lingering_child_without_pidfds() {
  // Return codes: 1 means the filter could not be installed, 2 a wrong outcome, 3 no child
  // recorded, and 4 a child still running after 2 s.
  if (!refuse_pidfds()) return 1;
  FakeAgent agent;
  agent.behave({{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}}, "", 0,
               std::string(kLeaveChildOnPipes));
  // A run held by the child's pipes answers "timed out" at this limit.
  const auto outcome = generate_art(agent.request(), agent.launch(30s));
  if (!outcome.ok() || *outcome != ArtOutcome{generated(kImageA)}) return 2;
  const std::string child_line = read_file(agent.record() / "child");
  if (child_line.empty()) return 3;
  const pid_t child = std::stoi(child_line);
  const bool gone = all_gone_within(2s, std::nullopt, {child});
  if (is_running(child)) kill(child, SIGKILL);
  return gone ? 0 : 4;
}

TEST(AgentGroupsDeathTest, AgentLeavingAChildOnItsPipesIsAnsweredWithoutPidfds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(answer_a_lingering_child_without_pidfds()), ::testing::ExitedWithCode(0),
              "");
}

// The peak resident size of this process from now on: the kernel's high-water
// mark is set back to the present size. Sizes in KiB.
long status_kib(std::string_view field) {
  // Reads a field such as VmRSS from /proc/self/status in KiB; stol stops at the kB suffix, and -1
  // means the field was not found.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line[field.size()] == ':') {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current size, so growth
// measured afterwards belongs to the run.
bool reset_peak_memory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

TEST(GenerateArt, HugeErrorStreamGivesItsLast400CharactersInBoundedMemory) {
  FakeAgent agent;
  // Hundreds of megabytes of mixed text (cut anywhere, mid-character too),
  // then an ending of which only the last 400 characters are said.
  std::string ending = "ending:";
  // The ending repeats valid, invalid and cut sequences so that the kept tail begins partway
  // through it. The expectation is built with the same lossy decoding, and its count is checked to
  // be exactly 400.
  for (int i = 0; i < 120; ++i)
    ending +=
        "日本語\xFF\xF0\x9F\x98\x80"
        "e\xE2\x82";
  ending += "end\n";
  write_file(agent.root() / "ending", ending);
  constexpr long kStreamBytes = 300'000'000;
  // The agent discards the prompt, writes 300 MB of repeated text to its error stream, then the
  // ending, and exits 1.
  agent.behave(
      "cat > /dev/null\n"
      "yes \"$(printf 'output 日本語 \\377 line')\" | head -c " +
      std::to_string(kStreamBytes) + " >&2\ncat " + quoted(agent.root() / "ending") +
      " >&2\nexit 1\n");
  ASSERT_TRUE(reset_peak_memory());
  const long before = status_kib("VmRSS");

  const auto outcome = generate_art(agent.request(), agent.launch());

  // VmHWM minus the resident size before the run; staying under 32 MiB for a 300 MB stream shows
  // the stream is not held whole.
  const long growth = status_kib("VmHWM") - before;
  std::printf("peak memory grew by %ld KiB over a %ld-byte error stream\n", growth, kStreamBytes);
  ASSERT_TRUE(outcome.ok());
  const std::string expected(last_scalar_values(utf8_lossy(ending), 400));
  ASSERT_EQ(scalar_count(expected), 400u);
  EXPECT_EQ(*outcome, ArtOutcome{not_generated(FailureKind::kDied, expected)});
  // What the run keeps of the agent's output does not grow with it.
  EXPECT_LT(growth, 32 * 1024);
}

TEST(GenerateArt, AgentThatNeverReadsPromptFailsTheRun) {
  FakeAgent agent;
  // The agent closes its standard input at once, and a 4 MiB prompt cannot fit in the pipe. The
  // writer therefore gets EPIPE, error number 32 on Linux, which comes back as an ArtIoError
  // rather than a kill.
  agent.behave("exec 0<&-\nsleep 2\n");
  ArtRequest request = agent.request();
  request.prompt = std::string(4 << 20, 'p');  // far more than a pipe holds

  const auto outcome = generate_art(request, agent.launch());

  ASSERT_FALSE(outcome.ok());
  EXPECT_NE(outcome.error().message.find("(os error 32)"), std::string::npos)
      << outcome.error().message;
}

TEST(GenerateArt, FolderThatCannotBeCreatedFailsBeforeTheAgentRuns) {
  FakeAgent agent;
  // A regular file where a folder is needed makes create_directories fail with an os error before
  // the agent starts.
  write_file(agent.root() / "blocker", "a file, not a folder");
  ArtRequest request = agent.request();
  request.work_dir = agent.root() / "blocker" / "work";

  const auto outcome = generate_art(request, agent.launch());

  ASSERT_FALSE(outcome.ok());
  EXPECT_NE(outcome.error().message.find("(os error"), std::string::npos);
  EXPECT_FALSE(fs::exists(agent.record() / "argv"));
}

TEST(GenerateArt, ImageThatCannotBeStoredFailsTheRun) {
  FakeAgent agent;
  agent.behave({{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}}, "", 0);
  // A non-empty folder at the image's file name leaves nothing the rename can replace, so storing
  // fails.
  fs::create_directories(agent.art() / (sha256_hex(kImageA) + ".png") / "occupied");

  const auto outcome = generate_art(agent.request(), agent.launch());

  EXPECT_FALSE(outcome.ok());
}

TEST(GenerateArt, SameImageTwiceIsStoredOnce) {
  FakeAgent agent;
  agent.behave({{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}}, "", 0);
  // Both runs read the same log and store under the same hash name, so one file remains.
  ASSERT_TRUE(generate_art(agent.request(), agent.launch()).ok());
  const auto second = generate_art(agent.request(), agent.launch());

  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, ArtOutcome{generated(kImageA)});
  std::vector<fs::path> stored;
  for (const auto& entry : fs::directory_iterator(agent.art())) stored.push_back(entry.path());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(read_file(stored[0]), kImageA);
}

TEST(GenerateArt, ConcurrentRunsEachGetTheirOwnAnswer) {
  // Each run has its own fake and folders. The slow one fails after a second while the quick one
  // finishes first, and neither answer may leak into the other.
  FakeAgent slow, quick;
  slow.behave("cat > \"$rec/prompt\"\nsleep 1\necho 'slow failure' >&2\nexit 3\n");
  quick.behave({{"a.jsonl", log_text({kPromptWithMark, result_line(base64(kImageA))})}}, "", 0);

  std::optional<Result<ArtOutcome, ArtIoError>> slow_outcome;
  std::thread slow_run([&] { slow_outcome.emplace(generate_art(slow.request(), slow.launch())); });
  const auto quick_outcome = generate_art(quick.request(), quick.launch());
  slow_run.join();

  ASSERT_TRUE(quick_outcome.ok());
  EXPECT_EQ(*quick_outcome, ArtOutcome{generated(kImageA)});
  ASSERT_TRUE(slow_outcome && slow_outcome->ok());
  EXPECT_EQ(**slow_outcome, ArtOutcome{not_generated(FailureKind::kDied, "slow failure\n")});
}

TEST(Sha256Hex, KnownDigests) {
  // Digests of the empty input and of abc pin byte order and lowercase hex.
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// ---------------------------------------------------------------------------
// Finding the agent program.

TEST(FindAgentProgram, TakesFirstExecutableRegularFileNamedCodex) {
  quillmar::testing::TempDir temp;
  const fs::path plain = temp.path() / "plain", folder = temp.path() / "folder",
                 script = temp.path() / "script", good = temp.path() / "good",
                 linked = temp.path() / "linked";
  // plain lacks the execute bit, folder holds a directory with the program's name, script's file
  // has another name and absent does not exist, so good wins. A link to an executable is answered
  // as the link's own path, not resolved.
  write_file(plain / "codex", "not executable");
  fs::permissions(plain / "codex", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(folder / "codex");
  write_file(script / "codex.sh", "#!/bin/sh\n");
  fs::permissions(script / "codex.sh", fs::perms::owner_all);
  write_file(good / "codex", "#!/bin/sh\n");
  fs::permissions(good / "codex", fs::perms::owner_all);
  fs::create_directories(linked);
  fs::create_symlink(good / "codex", linked / "codex");

  EXPECT_EQ(find_agent_program({plain, folder, script, temp.path() / "absent", good}),
            good / "codex");
  EXPECT_EQ(find_agent_program({linked, good}), linked / "codex");
  EXPECT_EQ(find_agent_program({plain, folder, script}), std::nullopt);
}

TEST(FindAgentProgram, DefaultFoldersAreOwnFolderThenAbsolutePathEntries) {
  // The empty and relative entries are dropped, leaving the executable's own folder, then the two
  // absolute ones in PATH order.
  const ScopedVariable path("PATH", "/opt/a::relative:/opt/b");
  const auto folders = default_program_folders();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], fs::read_symlink("/proc/self/exe").parent_path());
  EXPECT_EQ(folders[1], "/opt/a");
  EXPECT_EQ(folders[2], "/opt/b");
}

// ---------------------------------------------------------------------------
// The availability probe.

struct ProbeCase {
  std::string name;
  std::string behaviour;  // empty: no agent at all
  bool expected;
  // The probe's time limit; NeverAnswers shortens it to 1 s so the case stays under the 10 s
  // check.
  std::chrono::milliseconds limit = 30s;
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, AnswersWhetherVersionExitsWithZero) {
  FakeAgent agent;
  agent.probe_behaves(GetParam().behaviour);
  // With no behaviour, the probe searches a folder that does not exist.
  const auto folders = GetParam().behaviour.empty() ? std::vector<fs::path>{agent.root() / "none"}
                                                    : std::vector<fs::path>{agent.bin()};
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(art_available(folders, GetParam().limit), GetParam().expected);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
}

INSTANTIATE_TEST_SUITE_P(
    Agents, ProbeTest,
    ::testing::Values(ProbeCase{"PrintsVersion", "echo 'codex-cli 1.2.3'; exit 0\n", true},
                      ProbeCase{"PrintsVersionButFails", "echo 'codex-cli 1.2.3'; exit 1\n", false},
                      ProbeCase{"NeverAnswers", "exec sleep 30\n", false, 1s},
                      ProbeCase{"Missing", "", false}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(Probe, KeepsEnvironmentUnchanged) {
  FakeAgent agent;
  const ScopedVariable openai("OPENAI_API_KEY", "sk-secret");
  const ScopedVariable codex("CODEX_API_KEY", "cx-secret");
  // Unlike a run, the probe passes the environment on as it is, API keys included.
  ASSERT_TRUE(art_available({agent.bin()}, 10s));
  const auto env = agent.env("probe-env");
  EXPECT_TRUE(has_variable(env, "OPENAI_API_KEY"));
  EXPECT_TRUE(has_variable(env, "CODEX_API_KEY"));
}

}  // namespace
}  // namespace quillmar::art
