// The native side of loading a large work: quil_events_load of 30,000
// records (the store's read and the answer's JSON text), without the window.
// The window's side, the same load through the bridge into the page, is timed
// by e2e/shell/load.bench.mjs (scripts/e2e-shell.sh --bench-load); the
// bridge's goal is within twice this.
//
//   build/bench/src/events_load_benchmark

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "src/commands/test_support.h"
#include "store/event_record.h"
#include "store/event_store.h"

namespace quillmar::commands {
namespace {

constexpr int kRecords = 30'000;
constexpr int kRuns = 7;

// Records shaped as the page's lettering decisions; the window's benchmark
// appends the same ones.
std::vector<store::EventRecord> records() {
  std::vector<store::EventRecord> all;
  for (int i = 0; i < kRecords; ++i) {
    store::EventRecord r;
    r.id = "bench-load-" + std::to_string(i);
    r.work_id = "bench-load";
    r.context = "lettering";
    r.type = "letter_placed";
    r.schema_version = 1;
    char at[40];
    std::snprintf(at, sizeof at, "2026-01-01T%02d:%02d:%02d.%03dZ", (i / 3'600'000) % 24,
                  (i / 60'000) % 60, (i / 1000) % 60, i % 1000);
    r.at = at;
    r.actor = store::Actor::user();
    r.payload = {{"page", i % 24},
                 {"label", "p" + std::to_string(i % 24) + "-" + std::to_string(i % 7)},
                 {"index", i % 5},
                 {"kind", "speech"},
                 {"from", {{"x", 0.25}, {"y", 0.5}}},
                 {"to", {{"x", 0.3}, {"y", 0.55}}}};
    all.push_back(std::move(r));
  }
  return all;
}

int run() {
  testing::CommandHarness harness;
  if (!harness.set_up_ok()) {
    std::fprintf(stderr, "set-up failed\n");
    return 1;
  }
  auto store = harness.app().state->get<store::EventStore>();
  if (!store::append_events(*store, records()).ok()) {
    std::fprintf(stderr, "append failed\n");
    return 1;
  }
  std::vector<double> ms;
  std::size_t bytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto answer = harness.call("quil_events_load", nlohmann::json{{"workId", "bench-load"}});
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    if (!answer.resolved) {
      std::fprintf(stderr, "load failed: %s\n", answer.text.c_str());
      return 1;
    }
    bytes = answer.text.size();
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "native quil_events_load of %d records (%.1f MiB of JSON), median of %d: %.1f ms "
      "(min %.1f, max %.1f)\n",
      kRecords, static_cast<double>(bytes) / (1024 * 1024), kRuns, ms[kRuns / 2], ms.front(),
      ms.back());
  return 0;
}

}  // namespace
}  // namespace quillmar::commands

int main() { return quillmar::commands::run(); }
