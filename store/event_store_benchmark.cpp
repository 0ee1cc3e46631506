// Speed of the event store against plain SQLite on the same schema.
//
// Ours: append 10,000 events in batches of 1, 10 and 100 (validation, one
// transaction per batch begun as the writer, the connection's kept insert
// statement; stored ids looked up only when the key refuses a row),
// and loads of those 10,000: as the load command's JSON text (payloads checked
// and passed on as stored) and into records (every payload parsed).
// Baselines: plain SQLite with one reused prepared statement doing the same
// inserts with the same transactions (one per batch, every commit synced),
// the same inserts in one transaction, and the same select stepping over the
// rows (prepared once, as ours). A floor probe adds to that select only the
// payload check every load must make and the copy into one answer. After the
// runs a summary prints each of ours as a throughput ratio to its baselines.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "store/event_json.h"
#include "store/event_sql.h"
#include "store/event_store.h"
#include "store/payload_reader.h"

namespace quillmar::store {
namespace {

constexpr int kEvents = 10000;
const char* const kWork = "0190a1b2-0000-7000-8000-00000000work";

std::vector<EventRecord> make_events() {
  std::vector<EventRecord> events;
  events.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    EventRecord record;
    char id[64];
    std::snprintf(id, sizeof id, "0190a1b2-%04x-7000-8000-%012d", i % 0xffff, i);
    record.id = id;
    record.work_id = kWork;
    record.context = "lettering";
    record.type = "letter_placed";
    record.schema_version = 1;
    char at[40];
    std::snprintf(at, sizeof at, "2026-01-01T%02d:%02d:%02d.%03dZ", (i / 3600000) % 24,
                  (i / 60000) % 60, (i / 1000) % 60, i % 1000);
    record.at = at;
    if (i % 3 == 0) record.causation_id = "0190a1b2-0000-7000-8000-000000000000";
    record.actor = i % 4 == 0 ? Actor::ai("gpt-5-codex") : Actor::user();
    record.payload = {
        {"page", i % 24},
        {"label", "p" + std::to_string(i % 24) + "-" + std::to_string(i % 7)},
        {"index", i % 5},
        {"kind", "speech"},
        {"from", {{"x", 0.25 + i * 1e-5}, {"y", 0.5}}},
        {"to", {{"x", 0.3}, {"y", 0.55 - i * 1e-5}}},
    };
    events.push_back(std::move(record));
  }
  return events;
}

const std::vector<EventRecord>& events() {
  static const std::vector<EventRecord> all = make_events();
  return all;
}

// The database file inside a scratch folder that goes away with `folder`.
std::filesystem::path database_in(const quillmar::testing::TempDir& folder) {
  return folder.file("events.sqlite3");
}

EventStore must_open(const std::filesystem::path& path) {
  auto store = open_store(path);
  if (!store) {
    std::fprintf(stderr, "open failed: %s\n", debug_text(store.error()).c_str());
    std::abort();
  }
  return std::move(store).value();
}

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", what);
    std::abort();
  }
}

// The first `count` events cut into batches of `batch_size`.
std::vector<std::vector<EventRecord>> batches_of(std::size_t batch_size, std::size_t count) {
  const auto& all = events();
  std::vector<std::vector<EventRecord>> batches;
  for (std::size_t at = 0; at < count; at += batch_size) {
    batches.emplace_back(
        all.begin() + static_cast<std::ptrdiff_t>(at),
        all.begin() + static_cast<std::ptrdiff_t>(std::min(at + batch_size, count)));
  }
  return batches;
}

void BM_Append(benchmark::State& state) {
  const auto batches = batches_of(static_cast<std::size_t>(state.range(0)), kEvents);
  for (auto _ : state) {
    state.PauseTiming();
    {
      quillmar::testing::TempDir folder;
      EventStore store = must_open(database_in(folder));
      state.ResumeTiming();
      for (const auto& batch : batches) must(append_events(store, batch).ok(), "append");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// Plain SQLite on a new file with the store's settings (busy wait, WAL, the
// default synchronous mode, so every commit is synced) and its schema.
class PlainDatabase {
 public:
  explicit PlainDatabase(const std::filesystem::path& path) {
    must(sqlite3_open_v2(path.c_str(), &db_,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                         nullptr) == SQLITE_OK,
         "open");
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode = WAL");
    exec(std::string(kSchemaBatch));
  }
  ~PlainDatabase() {
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_);
  }
  PlainDatabase(const PlainDatabase&) = delete;
  PlainDatabase& operator=(const PlainDatabase&) = delete;

  void exec(const std::string& sql) {
    must(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str());
  }

  // One reused prepared statement, bound straight from the record.
  void insert(const EventRecord& r, const std::string& payload) {
    if (insert_ == nullptr) {
      must(sqlite3_prepare_v2(db_, kInsertEventSql.data(), static_cast<int>(kInsertEventSql.size()),
                              &insert_, nullptr) == SQLITE_OK,
           "prepare");
    }
    const auto* ai = r.actor.as_ai();
    sqlite3_bind_text(insert_, 1, r.id.data(), static_cast<int>(r.id.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, r.work_id.data(), static_cast<int>(r.work_id.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, r.context.data(), static_cast<int>(r.context.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(insert_, 4, r.type.data(), static_cast<int>(r.type.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 5, r.schema_version);
    sqlite3_bind_text(insert_, 6, r.at.data(), static_cast<int>(r.at.size()), SQLITE_STATIC);
    if (r.causation_id) {
      sqlite3_bind_text(insert_, 7, r.causation_id->data(),
                        static_cast<int>(r.causation_id->size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_null(insert_, 7);
    }
    sqlite3_bind_text(insert_, 8, ai ? "ai" : "user", -1, SQLITE_STATIC);
    if (ai) {
      sqlite3_bind_text(insert_, 9, ai->model.data(), static_cast<int>(ai->model.size()),
                        SQLITE_STATIC);
    } else {
      sqlite3_bind_null(insert_, 9);
    }
    sqlite3_bind_text(insert_, 10, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
    must(sqlite3_step(insert_) == SQLITE_DONE, "insert");
    sqlite3_reset(insert_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// The payloads as JSON text, written before the clock runs: plain SQLite is
// handed text, not values.
const std::vector<std::string>& payload_texts() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> texts;
    for (const auto& record : events()) {
      std::string text;
      write_json_value(record.payload, text);
      texts.push_back(std::move(text));
    }
    return texts;
  }();
  return all;
}

// Plain SQLite with the same transactions as ours: one per batch of the same
// size, each committed (and so synced) before the next begins. A batch of all
// 10,000 rows is the bound for any batching: one transaction, one sync.
void insert_batched(PlainDatabase& db, std::size_t batch_size, std::size_t count) {
  const auto& all = events();
  const auto& payloads = payload_texts();
  for (std::size_t at = 0; at < count; at += batch_size) {
    db.exec("BEGIN IMMEDIATE");
    for (std::size_t i = at; i < std::min(at + batch_size, count); ++i) {
      db.insert(all[i], payloads[i]);
    }
    db.exec("COMMIT");
  }
}

void BM_BaselineInsertBatched(benchmark::State& state) {
  const auto batch_size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      quillmar::testing::TempDir folder;
      PlainDatabase db(database_in(folder));
      state.ResumeTiming();
      insert_batched(db, batch_size, kEvents);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// One file with the 10,000 events, shared by both reads.
std::filesystem::path loaded_file() {
  static quillmar::testing::TempDir folder;
  static const bool filled = [] {
    EventStore store = must_open(database_in(folder));
    for (std::size_t at = 0; at < events().size(); at += 1000) {
      std::vector<EventRecord> batch(events().begin() + static_cast<std::ptrdiff_t>(at),
                                     events().begin() + static_cast<std::ptrdiff_t>(at + 1000));
      must(append_events(store, batch).ok(), "fill");
    }
    return true;
  }();
  (void)filled;
  return database_in(folder);
}

void BM_Load(benchmark::State& state) {
  EventStore store = must_open(loaded_file());
  for (auto _ : state) {
    auto loaded = load_events(store, kWork);
    must(loaded.ok() && loaded->size() == kEvents, "load");
    benchmark::DoNotOptimize(loaded);
    // Freeing the caller's copy is not part of the load.
    state.PauseTiming();
    loaded = std::vector<EventRecord>();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// What the load command answers: the records as one JSON text, payloads
// passed on from their stored text.
void BM_LoadJson(benchmark::State& state) {
  EventStore store = must_open(loaded_file());
  for (auto _ : state) {
    std::string text;
    must(load_events_json(store, kWork, text).ok(), "load json");
    benchmark::DoNotOptimize(text);
    // Freeing the caller's copy is not part of the load.
    state.PauseTiming();
    text = std::string();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// A plain connection to the loaded file with the load's select, prepared once,
// as the store keeps its read statements for the connection's life.
class PlainSelect {
 public:
  PlainSelect() {
    must(sqlite3_open_v2(loaded_file().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                         nullptr) == SQLITE_OK,
         "open");
    must(sqlite3_prepare_v2(db_, kLoadEventsSql.data(), static_cast<int>(kLoadEventsSql.size()),
                            &select_, nullptr) == SQLITE_OK,
         "prepare");
  }
  ~PlainSelect() {
    sqlite3_finalize(select_);
    sqlite3_close_v2(db_);
  }
  PlainSelect(const PlainSelect&) = delete;
  PlainSelect& operator=(const PlainSelect&) = delete;

  // The statement bound to the work, ready to step.
  sqlite3_stmt* start() {
    sqlite3_reset(select_);
    sqlite3_bind_text(select_, 1, kWork, -1, SQLITE_STATIC);
    return select_;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

// Steps the raw select through every row, reading each column as text.
void select_every_row(PlainSelect& plain) {
  sqlite3_stmt* select = plain.start();
  std::size_t rows = 0;
  std::size_t bytes = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    ++rows;
    for (int column = 0; column < 10; ++column) {
      if (column == 4) {
        bytes += static_cast<std::size_t>(sqlite3_column_int64(select, column));
      } else {
        sqlite3_column_text(select, column);
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, column));
      }
    }
  }
  must(rows == kEvents, "select");
  benchmark::DoNotOptimize(bytes);
}

void BM_BaselineSelect(benchmark::State& state) {
  PlainSelect plain;
  for (auto _ : state) select_every_row(plain);
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// Where the floor of the load as JSON text lies: the raw select, each
// payload checked as the store checks it (append_payload_text: one pass when
// the text is in the writer's form, else the parsers) and every column's
// bytes copied into one answer, without the record's keys, escaping or the
// checks of the other columns.
void BM_FloorSelectCheckingPayloads(benchmark::State& state) {
  PlainSelect plain;
  for (auto _ : state) {
    std::string out;
    out.reserve(std::size_t{kEvents} * 400);
    sqlite3_stmt* select = plain.start();
    std::size_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      ++rows;
      for (int column = 0; column < 10; ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
        const std::string_view bytes(
            text != nullptr ? text : "",
            static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
        if (column == 9) {
          must(append_payload_text(bytes, out).ok(), "payload");
        } else {
          out.append(bytes);
        }
      }
    }
    must(rows == kEvents, "select");
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    out = std::string();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_Append)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineInsertBatched)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(kEvents)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorSelectCheckingPayloads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real time per iteration of every run, for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With --benchmark_repetitions the median stands for the benchmark.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = run.run_name.str();
      if (!median && medians_.count(name) != 0) continue;
      if (median) medians_.insert(name);
      seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_summary() const {
    std::printf("\nSummary (10,000 events; ratio = baseline time / our time, 1.0 = as fast)\n");
    const auto line = [&](const char* label, const std::string& ours, const std::string& base,
                          const char* goal) {
      const auto o = seconds_.find(ours);
      const auto b = seconds_.find(base);
      if (o == seconds_.end() || b == seconds_.end()) return;
      std::printf("  %-22s %9.2f ms   baseline %8.2f ms   ratio %.3f%s\n", label, o->second * 1e3,
                  b->second * 1e3, b->second / o->second, goal);
    };
    for (const char* size : {"1", "10", "100"}) {
      const std::string ours = std::string("BM_Append/") + size + "/real_time";
      std::printf("  append, batches of %s\n", size);
      line("  same batching", ours, std::string("BM_BaselineInsertBatched/") + size + "/real_time",
           "   (goal >= 0.9)");
      line("  one transaction", ours, "BM_BaselineInsertBatched/10000/real_time", "");
    }
    line("load as JSON text", "BM_LoadJson/real_time", "BM_BaselineSelect/real_time",
         "   (goal >= 0.6; what quil_events_load answers)");
    line("load into records", "BM_Load/real_time", "BM_BaselineSelect/real_time", "");
    line("floor: select, payloads checked, bytes copied",
         "BM_FloorSelectCheckingPayloads/real_time", "BM_BaselineSelect/real_time", "");
    line("load as JSON text vs that floor", "BM_LoadJson/real_time",
         "BM_FloorSelectCheckingPayloads/real_time", "");
  }

 private:
  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;
};

// On a shared machine a side's own time drifts between runs by a third (the
// disk's syncs even more), so medians taken minutes apart can pair a slow
// baseline with a fast run of ours. Timing the two back to back, in
// alternating order, and taking the median of each pair's ratio (baseline
// time / ours) keeps both sides under the same conditions.
template <typename Ours, typename Baseline>
void print_paired(const char* label, int pairs, Ours&& ours, Baseline&& baseline,
                  const char* goal) {
  const auto seconds_of = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    const bool baseline_first = pair % 2 == 0;
    const double first = baseline_first ? seconds_of(baseline) : seconds_of(ours);
    const double second = baseline_first ? seconds_of(ours) : seconds_of(baseline);
    ratios.push_back(baseline_first ? first / second : second / first);
  }
  std::sort(ratios.begin(), ratios.end());
  const auto at = [&](int quarter) {
    return ratios[static_cast<std::size_t>(quarter * pairs / 4)];
  };
  std::printf("  %-34s %2d pairs: median ratio %.3f (quartiles %.3f-%.3f)%s\n", label, pairs, at(2),
              at(1), at(3), goal);
}

void print_paired_figures() {
  std::printf("\nTimed in pairs, back to back (ratio = baseline time / our time)\n");
  for (const std::size_t size : {1, 10, 100}) {
    // Batches of one sync per record: 1,000 records keep a pair near a second.
    const std::size_t count = size == 1 ? 1000 : kEvents;
    const auto batches = batches_of(size, count);
    const std::string label =
        "append " + std::to_string(count) + ", batches of " + std::to_string(size);
    print_paired(
        label.c_str(), 15,
        [&] {
          quillmar::testing::TempDir folder;
          EventStore store = must_open(database_in(folder));
          for (const auto& batch : batches) must(append_events(store, batch).ok(), "append");
        },
        [&] {
          quillmar::testing::TempDir folder;
          PlainDatabase db(database_in(folder));
          insert_batched(db, size, count);
        },
        "   (goal >= 0.9)");
  }
  EventStore store = must_open(loaded_file());
  PlainSelect plain;
  print_paired(
      "load as JSON text vs raw SELECT", 41,
      [&] {
        std::string text;
        must(load_events_json(store, kWork, text).ok(), "load json");
        benchmark::DoNotOptimize(text);
      },
      [&] { select_every_row(plain); }, "   (goal >= 0.6)");
}

}  // namespace
}  // namespace quillmar::store

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillmar::store::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  quillmar::store::print_paired_figures();
  benchmark::Shutdown();
  return 0;
}
