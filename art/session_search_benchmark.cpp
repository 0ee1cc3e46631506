// Times the session-log search of one finished run (finding the image, then
// analysing the outcome) against `grep -rlF <mark>` over the same synthetic
// sessions tree: thousands of old logs outside the time window plus a few
// recent multi-megabyte logs full of Base64 images, the mark in only one.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "art/session_log.h"
#include "art/test_log_lines.h"
#include "base/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quillmar::art;
using namespace std::chrono_literals;

constexpr int kOldLogs = 5000;
constexpr int kRecentLogs = 4;
constexpr std::size_t kRecentLogBytes = 32u << 20;
constexpr std::string_view kMark = "quillmar-p3-9f8e7d6c";

struct Tree {
  fs::path root;
  fs::path sessions;
  std::size_t bytes = 0;
};

Tree* tree = nullptr;

std::string recent_log(int index, bool with_mark) {
  const std::string mark = with_mark ? std::string(kMark) : "quillmar-p9-00000000";
  std::string text =
      testing::log_text({testing::prompt_line("Draw a panel with image_gen.\\n印: " + mark)});
  unsigned seed = static_cast<unsigned>(index) * 100;
  while (text.size() < kRecentLogBytes) {
    const std::string call = "call_" + std::to_string(seed);
    text += testing::log_text({
        testing::tool_call_line(call),
        testing::result_line(testing::base64(testing::fake_png(seed++, 1'200'000))),
        testing::assistant_line("Here is the panel you asked for, drawn in pencil."),
        testing::rate_limits_line("12.5", "40"),
    });
  }
  return text;
}

std::string old_log(int index) {
  std::string text;
  while (text.size() < 4096) {
    text += testing::log_text({testing::prompt_line("an older job " + std::to_string(index)),
                               testing::assistant_line("An answer from long ago, kept on disk.")});
  }
  return text;
}

void build_tree(Tree& t) {
  t.sessions = t.root / "sessions";
  const auto now = std::chrono::file_clock::now();
  for (int i = 0; i < kOldLogs; ++i) {
    const fs::path path = t.sessions / "2026" / std::to_string(1 + i % 11) /
                          std::to_string(1 + i % 28) / ("rollout-" + std::to_string(i) + ".jsonl");
    const std::string text = old_log(i);
    quillmar::testing::write_file(path, text);
    fs::last_write_time(path, now - std::chrono::hours(24 * (1 + i % 300)));
    t.bytes += text.size();
  }
  for (int i = 0; i < kRecentLogs; ++i) {
    const fs::path path =
        t.sessions / "2026" / "12" / "14" / ("recent-" + std::to_string(i) + ".jsonl");
    // The marked log is the oldest recent one, so both searches read every recent log.
    const std::string text = recent_log(i, i == 0);
    quillmar::testing::write_file(path, text);
    // Written "in the future" so they stay inside the window however long the run takes.
    fs::last_write_time(path, now + std::chrono::hours(1) + std::chrono::seconds(i));
    t.bytes += text.size();
  }
}

void BM_FindAndAnalyse(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::file_clock::now();
    auto image = find_session_image(tree->sessions, kMark, start, {});
    auto outcome = analyse_outcome(tree->sessions, kMark, start);
    if (!image) state.SkipWithError("no image found");
    benchmark::DoNotOptimize(image);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tree->bytes));
}

// The two halves alone, to see where the time goes.
void BM_FindSessionImageOnly(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        find_session_image(tree->sessions, kMark, std::chrono::file_clock::now(), {}));
  }
}

void BM_ListSessionFilesOnly(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(list_session_files(tree->sessions, std::chrono::file_clock::now()));
  }
}

void BM_AnalyseOutcomeOnly(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        analyse_outcome(tree->sessions, kMark, std::chrono::file_clock::now()));
  }
}

void BM_GrepRecursiveFixed(benchmark::State& state) {
  const std::string command =
      "grep -rlF -- '" + std::string(kMark) + "' '" + tree->sessions.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("grep found nothing");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tree->bytes));
}

BENCHMARK(BM_FindAndAnalyse)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FindSessionImageOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListSessionFilesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalyseOutcomeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepRecursiveFixed)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Keeps each benchmark's real time per iteration so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quillmar::testing::TempDir temp;  // under /tmp, removed at the end
  Tree built;
  built.root = temp.path();
  build_tree(built);
  tree = &built;
  std::cout << "tree: " << kOldLogs << " old logs, " << kRecentLogs << " recent logs of "
            << (kRecentLogBytes >> 20) << " MiB; " << (built.bytes >> 20) << " MiB in all\n";

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.times["BM_FindAndAnalyse/min_time:2.000/real_time"];
  const double grep = reporter.times["BM_GrepRecursiveFixed/min_time:2.000/real_time"];
  if (ours > 0 && grep > 0)
    std::printf("find_session_image + analyse_outcome / grep -rlF = %.2f\n", ours / grep);
  benchmark::Shutdown();
  return 0;
}
