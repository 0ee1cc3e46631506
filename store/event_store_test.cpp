/*
 * Exercises the SQLite-backed event store end to end: appending validated batches, loading a
 * work's or a context's records in log order, listing works, and loading straight to JSON text.
 * Each test gets a fresh store file in its own temporary folder from the fixture. Results are
 * checked through the store's own functions or through a separate raw connection. That connection
 * reads columns, inserts rows the store would refuse, adds triggers or holds locks. A statement
 * trace on the store's connection pins the exact SQL each operation runs. Other tests cover
 * validation messages, stored-id lookups, rollback, lock waits, concurrent processes and threads,
 * file modes, read-only opening and the poisoned state after an exception inside the connection
 * lock.
 */
#include "store/event_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/testing/temp_dir.h"
#include "store/event_json.h"
#include "store/payload_reader.h"
#include "store/store_state.h"
#include "store/test_support.h"

namespace quillmar::store {
namespace {

using nlohmann::json;
using quillmar::testing::TempDir;
using testing::query_text;
using testing::raw_connection;
using testing::run;

// Builds a record that passes validation: work w1, context lettering, type letter_placed, version
// 1, a user actor. Tests change only the fields they are about.
EventRecord event(std::string id, std::string work = "w1",
                  std::string at = "2026-01-01T00:00:00.000Z", std::string context = "lettering") {
  EventRecord record;
  record.id = std::move(id);
  record.work_id = std::move(work);
  record.context = std::move(context);
  record.type = "letter_placed";
  record.schema_version = 1;
  record.at = std::move(at);
  record.actor = Actor::user();
  // Object keys are out of order at both levels and the array is descending, so stored text shows
  // keys sorted while array order is kept.
  record.payload = json::parse(R"({"z":1,"a":[3,2,1],"m":{"y":0.5,"x":-2}})");
  return record;
}

// Lets tests compare the order of loaded records against a plain list of ids.
std::vector<std::string> ids_of(const std::vector<EventRecord>& records) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(record.id);
  return ids;
}

// Each test gets its own folder and database file. store_ is optional so SetUp can fill it only
// after open_store succeeds, and a test can reset it to close the file.
class EventStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_store(path_);
    // A fatal assertion here ends the test before store() could dereference an empty optional.
    ASSERT_TRUE(opened.ok()) << debug_text(opened.error());
    store_.emplace(std::move(opened).value());
  }

  EventStore& store() { return *store_; }

  // On failure a non-fatal check is recorded and an empty list returned, so the caller's own
  // comparison still runs and reports.
  std::vector<EventRecord> load(const std::string& work = "w1") {
    auto loaded = load_events(store(), work);
    EXPECT_TRUE(loaded.ok()) << debug_text(loaded.error());
    return loaded.ok() ? loaded.value() : std::vector<EventRecord>{};
  }

  // Counts through a connection of its own, so only committed rows are seen, independent of the
  // store's connection and its transactions.
  std::string count_rows() {
    auto connection = raw_connection(path_);
    return query_text(connection, "SELECT count(*) FROM events");
  }

  TempDir folder_;
  // Declared after folder_ because members are initialised in declaration order and this
  // initializer needs the folder.
  std::filesystem::path path_ = folder_.file("events.sqlite3");
  std::optional<EventStore> store_;
};

TEST_F(EventStoreTest, AppendedRecordsLoadBackWhole) {
  EventRecord ai = event("e2", "w1", "2026-01-01T00:00:01.000Z");
  ai.actor = Actor::ai(" m ");
  ai.causation_id = "e1";
  // The largest int64 version must round-trip unchanged.
  ai.schema_version = 9223372036854775807;
  // A null payload is a valid JSON value and must come back as null, not be dropped.
  ai.payload = nullptr;
  EventRecord empty_cause = event("e3", "w1", "2026-01-01T00:00:02.000Z");
  // An empty causation is distinct from an absent one; the raw check below shows it stays text
  // rather than NULL.
  empty_cause.causation_id = "";
  // Non-ASCII text, a newline and a quote in an id all survive storing and loading.
  empty_cause.id = "e3 漫画\n\"";
  const std::vector<EventRecord> batch = {event("e1"), ai, empty_cause};
  ASSERT_TRUE(append_events(store(), batch).ok());

  // Equality on the whole vector checks every field of every record and their order in one
  // comparison.
  EXPECT_EQ(load(), batch);
  auto connection = raw_connection(path_);
  // Texts are stored untrimmed, the empty causation as text, payloads sorted.
  EXPECT_EQ(query_text(connection, "SELECT actor_model FROM events WHERE id = 'e2'"), " m ");
  EXPECT_EQ(query_text(connection, "SELECT typeof(causation_id) FROM events WHERE id LIKE 'e3%'"),
            "text");
  EXPECT_EQ(query_text(connection, "SELECT typeof(actor_model) FROM events WHERE id = 'e1'"),
            "null");
  EXPECT_EQ(query_text(connection, "SELECT payload FROM events WHERE id = 'e1'"),
            R"({"a":[3,2,1],"m":{"x":-2,"y":0.5},"z":1})");
}

// Records the text of every statement the store's connection starts.
class StatementLog {
 public:
  // Installs the trace on construction and removes it on destruction. Copying is deleted because
  // the hook holds this object's address, and a copy's destructor would clear the hook for the
  // original.
  explicit StatementLog(EventStore& store) : store_(store) { trace(this); }
  ~StatementLog() { trace(nullptr); }
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  // Returns and clears the log, so each check sees only the statements run since the previous
  // take.
  std::vector<std::string> take() { return std::exchange(texts_, {}); }

 private:
  // Runs inside with_connection, so the hook is set under the store's own lock. A null log passes
  // mask 0 and no callback, which removes the trace.
  void trace(StatementLog* log) {
    auto set = with_connection(store_, [log](Connection& connection) -> Result<Unit, StoreError> {
      sqlite3_trace_v2(connection.get(), log != nullptr ? SQLITE_TRACE_STMT : 0,
                       log != nullptr ? &StatementLog::record : nullptr, log);
      return Unit{};
    });
    EXPECT_TRUE(set.ok());
  }
  // For SQLITE_TRACE_STMT the last argument is the statement's SQL text with its parameters still
  // written as placeholders, not bound values. The third argument, the statement, is not needed.
  static int record(unsigned, void* log, void*, void* text) {
    static_cast<StatementLog*>(log)->texts_.emplace_back(static_cast<const char*>(text));
    return 0;
  }

  EventStore& store_;
  std::vector<std::string> texts_;
};

TEST_F(EventStoreTest, RunsTheExactStatementsOfEachOperation) {
  // Must match the store's SQL character for character, newlines and indentation included, because
  // the trace records the text as it was prepared.
  const std::string insert =
      "INSERT INTO events\n"
      "  (id, work_id, context, type, schema_version, at, causation_id, actor_kind, actor_model, "
      "payload)\n"
      "  VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
  const std::string select =
      "SELECT id, work_id, context, type, schema_version, at, causation_id,\n"
      "       actor_kind, actor_model, payload\n"
      "  FROM events";
  StatementLog log(store());

  // One transaction per batch: a single BEGIN IMMEDIATE, then one insert start per record, then
  // COMMIT.
  ASSERT_TRUE(append_events(store(), {event("a"), event("b"), event("c")}).ok());
  EXPECT_EQ(log.take(),
            (std::vector<std::string>{"BEGIN IMMEDIATE", insert, insert, insert, "COMMIT"}));

  // A stored id ends the batch at its insert; the transaction is undone
  // before the batch's stored ids are looked up.
  ASSERT_FALSE(append_events(store(), {event("d"), event("a")}).ok());
  // "a" was stored above, so its insert fails after "d" went in. After ROLLBACK, the lookup binds
  // one placeholder per batch id, two here.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"BEGIN IMMEDIATE", insert, insert, "ROLLBACK",
                                                  "SELECT id FROM events WHERE id IN (?, ?)"}));

  // Broken and empty batches never reach the database.
  ASSERT_FALSE(append_events(store(), {event("")}).ok());
  ASSERT_TRUE(append_events(store(), {}).ok());
  // A blank id and an empty batch are both settled before any SQL runs.
  EXPECT_TRUE(log.take().empty());

  ASSERT_TRUE(load_events(store(), "w1").ok());
  ASSERT_TRUE(load_context_events(store(), "w1", "lettering").ok());
  ASSERT_TRUE(list_work_ids(store()).ok());
  // Loads order by time and then rowid; listing groups by work and orders by each work's earliest
  // time and then its earliest rowid.
  EXPECT_EQ(log.take(),
            (std::vector<std::string>{
                select + " WHERE work_id = ?1 ORDER BY at, rowid",
                select + " WHERE work_id = ?1 AND context = ?2 ORDER BY at, rowid",
                "SELECT work_id FROM events GROUP BY work_id ORDER BY MIN(at), MIN(rowid)"}));
}

// Rows get rowids in append order: late 1, tie-1 2, other 3, tie-2 4, early 5.
TEST_F(EventStoreTest, LoadsInLogOrderAcrossBatches) {
  ASSERT_TRUE(append_events(store(), {event("late", "w1", "2026-01-03T00:00:00.000Z"),
                                      event("tie-1", "w1", "2026-01-02T00:00:00.000Z")})
                  .ok());
  ASSERT_TRUE(
      append_events(store(), {event("other", "w2", "2026-01-01T00:00:00.000Z", "check")}).ok());
  ASSERT_TRUE(append_events(store(), {event("tie-2", "w1", "2026-01-02T00:00:00.000Z", "check"),
                                      event("early", "w1", "2026-01-01T00:00:00.000Z")})
                  .ok());

  // Sorted by time, then rowid for the tie: early, then tie-1 (rowid 2) before tie-2 (rowid 4),
  // then late.
  EXPECT_EQ(ids_of(load()), (std::vector<std::string>{"early", "tie-1", "tie-2", "late"}));
  auto lettering = load_context_events(store(), "w1", "lettering");
  ASSERT_TRUE(lettering.ok());
  // tie-2 is in context check, so the lettering load leaves it out but keeps the order of the
  // rest.
  EXPECT_EQ(ids_of(lettering.value()), (std::vector<std::string>{"early", "tie-1", "late"}));
  auto check = load_context_events(store(), "w1", "check");
  ASSERT_TRUE(check.ok());
  EXPECT_EQ(ids_of(check.value()), std::vector<std::string>{"tie-2"});

  // Both works have the same earliest time. MIN(rowid) is taken over the whole work: 1 for w1
  // (late) and 3 for w2. So w1 sorts first even though w1's row at that earliest time, early, has
  // rowid 5.
  auto works = list_work_ids(store());
  ASSERT_TRUE(works.ok());
  // Both works start at the same time; w1's earliest row came first.
  EXPECT_EQ(works.value(), (std::vector<std::string>{"w1", "w2"}));

  // An unknown work loads as an empty list, not an error; an unknown context does the same below.
  EXPECT_TRUE(load("nobody").empty());
  auto none = load_context_events(store(), "w1", "press");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

// An empty store lists no works.
TEST_F(EventStoreTest, ListsWorksByTheirEarliestEvent) {
  auto works = list_work_ids(store());
  ASSERT_TRUE(works.ok());
  EXPECT_TRUE(works->empty());
  ASSERT_TRUE(append_events(store(), {event("a", "young", "2026-05-01T00:00:00.000Z"),
                                      event("b", "old", "2026-02-01T00:00:00.000Z"),
                                      event("c", "young", "2026-01-01T00:00:00.000Z"),
                                      event("d", "middle", "2026-01-15T00:00:00.000Z")})
                  .ok());
  works = list_work_ids(store());
  ASSERT_TRUE(works.ok());
  // Earliest times decide: young's second row is its earliest, ahead of middle and then old,
  // though young's first appended row is the latest of all.
  EXPECT_EQ(works.value(), (std::vector<std::string>{"young", "middle", "old"}));
}

TEST_F(EventStoreTest, RejectsABrokenBatchWithEveryProblemAndStoresNothing) {
  // Applies one change to an otherwise valid record with id x, so each case shows only the faults
  // it adds.
  const auto with = [](auto change) {
    EventRecord record = event("x");
    change(record);
    return record;
  };
  struct Case {
    std::string name;
    std::vector<EventRecord> batch;
    std::vector<std::string> problems;
  };
  // Problems are prefixed with the record's position in the batch. Within a record, fields come in
  // the order id, workId, context, type, at, schemaVersion, then the ai model, then a repeated id.
  // A repeat is flagged at its later position only.
  const std::vector<Case> cases = {
      {"same id twice", {event("A"), event("A")}, {"[1] 同じバッチに id が2回ある: A"}},
      {"blank id, version 0, blank model",
       {with([](EventRecord& r) {
         r.id = "  ";
         r.schema_version = 0;
         // An ai actor whose model is only white space counts as having no model.
         r.actor = Actor::ai(" ");
       })},
       {"[0] id が空", "[0] schemaVersion が 1 以上でない: 0",
        "[0] actor が ai なのに model が空"}},
      {"ideographic spaces",
       {with([](EventRecord& r) { r.context = "　　"; })},
       {"[0] context が空"}},
      {"every text blank, in field order",
       {with([](EventRecord& r) {
         r.id = "";
         r.work_id = "\t\n";
         r.context = "\u00a0";
         r.type = "\u2003\u2028";
         r.at = "\r";
         // Written as max minus one because 9223372036854775808 does not fit int64 as a literal.
         // The message prints the full minimum value.
         r.schema_version = -9223372036854775807 - 1;
       })},
       {"[0] id が空", "[0] workId が空", "[0] context が空", "[0] type が空", "[0] at が空",
        "[0] schemaVersion が 1 以上でない: -9223372036854775808"}},
      {"ids compared untrimmed, positions counted from 0",
       {event("ok"), event(" B"), event("B"), with([](EventRecord& r) { r.id = "B"; }),
        with([](EventRecord& r) {
          r.id = "ok";
          r.type = " ";
        })},
       {"[3] 同じバッチに id が2回ある: B", "[4] type が空", "[4] 同じバッチに id が2回ある: ok"}},
      {"a blank id repeated is both blank and repeated",
       {with([](EventRecord& r) { r.id = ""; }), with([](EventRecord& r) { r.id = ""; })},
       {"[0] id が空", "[1] id が空", "[1] 同じバッチに id が2回ある: "}},
  };
  for (const auto& c : cases) {
    auto appended = append_events(store(), c.batch);
    ASSERT_FALSE(appended.ok()) << c.name;
    // The whole error must equal the full list, so every problem of every record is reported, not
    // only the first.
    EXPECT_EQ(appended.error(), StoreError::broken(c.problems)) << c.name;
  }
  // No case left a row behind; validation failures write nothing.
  EXPECT_EQ(count_rows(), "0");
}

TEST_F(EventStoreTest, AcceptsTextsThatAreNotBlank) {
  EventRecord record = event(" x ");
  // Blankness follows the White_Space property: ideographic spaces, tabs, no-break space and line
  // separators all count as blank, but this character does not.
  record.context = "\u200b";  // zero-width space has no White_Space property
  // Text around the model is kept untrimmed on storing and loading.
  record.actor = Actor::ai("　m　");
  ASSERT_TRUE(append_events(store(), {record}).ok());
  EXPECT_EQ(load(), std::vector<EventRecord>{record});
}

TEST_F(EventStoreTest, RejectsStoredIdsAndKeepsTheWholeBatchOut) {
  ASSERT_TRUE(append_events(store(), {event("known-1"), event("known-2")}).ok());
  auto appended =
      append_events(store(), {event("new-1"), event("new-2"), event("known-2"), event("known-1")});
  ASSERT_FALSE(appended.ok());
  // The error is a Duplicate listing only the already stored ids, not new-1 or new-2. The list is
  // sorted first because its order is not fixed.
  const auto* duplicate = std::get_if<StoreError::Duplicate>(&appended.error().variant);
  ASSERT_NE(duplicate, nullptr) << debug_text(appended.error());
  std::vector<std::string> ids = duplicate->ids;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"known-1", "known-2"}));
  // Neither new id from the refused batch was stored.
  EXPECT_EQ(ids_of(load()), (std::vector<std::string>{"known-1", "known-2"}));

  // The rejected transaction was ended: the next batch goes in.
  ASSERT_TRUE(append_events(store(), {event("new-1")}).ok());
  // Two earlier rows plus new-1 gives 3.
  EXPECT_EQ(count_rows(), "3");
}

TEST_F(EventStoreTest, AFailedInsertRollsTheBatchBack) {
  {
    auto connection = raw_connection(path_);
    // The trigger aborts only the boom insert, after a and b went in inside the same transaction.
    ASSERT_EQ(run(connection,
                  "CREATE TRIGGER refuse_boom BEFORE INSERT ON events WHEN NEW.id = 'boom' "
                  "BEGIN SELECT RAISE(ABORT, 'no booms'); END"),
              "");
  }
  auto appended = append_events(store(), {event("a"), event("b"), event("boom"), event("c")});
  ASSERT_FALSE(appended.ok());
  // Insert failures are reported as Failed, naming the event being inserted and carrying SQLite's
  // own message.
  EXPECT_EQ(appended.error(), StoreError::failed("イベント boom を保存できない: no booms"));
  // a and b were rolled back with the failing insert.
  EXPECT_EQ(count_rows(), "0");
  // The store is usable again, and "a" can now be stored since the earlier one was undone.
  ASSERT_TRUE(append_events(store(), {event("a")}).ok());
  EXPECT_EQ(count_rows(), "1");
}

TEST_F(EventStoreTest, AKeyRefusedOutsideTheLogIsReportedAsItCame) {
  // A trigger writing a row of its own whose key is taken: the refusal is
  // about that table, and no id of the batch is stored.
  {
    auto connection = raw_connection(path_);
    ASSERT_EQ(run(connection,
                  "CREATE TRIGGER cursor_once AFTER INSERT ON events WHEN NEW.id = 'twice' "
                  "BEGIN INSERT INTO sync_cursors (work_id, last_seq) VALUES ('w1', 1); END"),
              "");
    // This row makes the trigger's later insert for the same work_id break the UNIQUE key.
    ASSERT_EQ(run(connection, "INSERT INTO sync_cursors (work_id, last_seq) VALUES ('w1', 0)"), "");
  }
  auto appended = append_events(store(), {event("a"), event("twice")});
  ASSERT_FALSE(appended.ok());
  // The constraint belongs to another table, so the result is Failed with SQLite's text, not a
  // Duplicate of any batch id.
  EXPECT_EQ(appended.error(),
            StoreError::failed(
                "イベント twice を保存できない: UNIQUE constraint failed: sync_cursors.work_id"));
  EXPECT_EQ(count_rows(), "0");
}

TEST_F(EventStoreTest, ABatchBeyondSqlitesParameterLimitIsStoredOrRefusedWhole) {
  // Stored ids are looked up in runs as long as the connection's parameter
  // limit; lower it so the test needs no batch of tens of thousands.
  constexpr int kLimit = 50;
  auto limited = with_connection(store(), [](Connection& connection) -> Result<Unit, StoreError> {
    // Lowers the maximum number of host parameters for the store's own connection only.
    sqlite3_limit(connection.get(), SQLITE_LIMIT_VARIABLE_NUMBER, kLimit);
    return Unit{};
  });
  ASSERT_TRUE(limited.ok());
  std::vector<EventRecord> batch;
  // Writes 51 records, one more than the limit. Each insert binds ten parameters, so storing them
  // is unaffected.
  for (int i = 0; i <= kLimit; ++i) batch.push_back(event("id-" + std::to_string(i)));
  ASSERT_TRUE(append_events(store(), batch).ok());
  EXPECT_EQ(count_rows(), std::to_string(kLimit + 1));

  // Stored ids in the first and in the last run of the lookup are all named.
  std::vector<EventRecord> again;
  for (int i = 0; i < 2 * kLimit; ++i) again.push_back(event("new-" + std::to_string(i)));
  // With runs of 50, ids 0 to 49 form the first lookup run and 50 to 99 the second. id-0 sits at
  // index 3 of the first run and id-50 at index 99, the end of the second.
  again[3] = event("id-0");
  again.back() = event("id-" + std::to_string(kLimit));
  auto appended = append_events(store(), again);
  ASSERT_FALSE(appended.ok());
  const auto* duplicate = std::get_if<StoreError::Duplicate>(&appended.error().variant);
  ASSERT_NE(duplicate, nullptr) << debug_text(appended.error());
  std::vector<std::string> ids = duplicate->ids;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"id-0", "id-" + std::to_string(kLimit)}));
  // The refused batch left the 51 earlier rows as they were.
  EXPECT_EQ(count_rows(), std::to_string(kLimit + 1));
}

TEST_F(EventStoreTest, RowsChangedOutsideTheProgramFailTheLoadOfThatWorkOnly) {
  ASSERT_TRUE(append_events(store(), {event("good", "w1"), event("fine", "w2")}).ok());
  struct Case {
    // Each string supplies these five columns in this order.
    std::string columns;  // schema_version, payload, actor_kind, actor_model, causation_id
    std::string error_start;
  };
  // In the select, schema_version is column 4, causation_id 6, actor_model 8 and payload 9.
  // Payload faults come from the JSON parser, including the out-of-range 1e999. Integer columns
  // refuse text and real values, and text columns refuse blobs.
  const std::vector<Case> cases = {
      {"1, 'not json', 'user', NULL, NULL",
       "Conversion error from type Text at index: 9, [json.exception.parse_error.101]"},
      {"1, '{\"a\":1', 'user', NULL, NULL", "Conversion error from type Text at index: 9, "},
      {"1, '1e999', 'user', NULL, NULL", "Conversion error from type Text at index: 9, "},
      {"1, CAST('\"\xff\"' AS TEXT), 'user', NULL, NULL",
       "Conversion error from type Text at index: 9, invalid utf-8 sequence"},
      {"1, x'6e756c6c', 'user', NULL, NULL", "Invalid column type Blob at index: 9, name: payload"},
      {"'one', 'null', 'user', NULL, NULL",
       "Invalid column type Text at index: 4, name: schema_version"},
      {"1.5, 'null', 'user', NULL, NULL",
       "Invalid column type Real at index: 4, name: schema_version"},
      {"1, 'null', 'ai', x'00', NULL", "Invalid column type Blob at index: 8, name: actor_model"},
      {"1, 'null', 'user', NULL, x'00'",
       "Invalid column type Blob at index: 6, name: causation_id"},
      // Two faults in one row: a payload that is not UTF-8 is named before
      // the other columns, one that is only not JSON after them.
      {"1, CAST('\"\xff\"' AS TEXT), 'user', NULL, x'00'",
       "Conversion error from type Text at index: 9, invalid utf-8 sequence"},
      {"1, 'not json', 'user', NULL, x'00'",
       "Invalid column type Blob at index: 6, name: causation_id"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each bad row gets its own work, so a fault is seen only by loads of that work.
    const std::string work = "bad-" + std::to_string(n++);
    {
      auto connection = raw_connection(path_);
      ASSERT_EQ(run(connection,
                    "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
                    "actor_kind, actor_model, causation_id) VALUES ('" +
                        work + "', '" + work + "', 'c', 't', 'a', " + c.columns + ")"),
                "")
          << c.columns;
    }
    auto loaded = load_events(store(), work);
    ASSERT_FALSE(loaded.ok()) << c.columns;
    const auto* failed = std::get_if<StoreError::Failed>(&loaded.error().variant);
    ASSERT_NE(failed, nullptr) << c.columns;
    // rfind with start 0 checks only that the message begins with the expected prefix; the
    // parser's text after it is not pinned.
    EXPECT_EQ(failed->message.rfind(c.error_start, 0), 0u) << failed->message;
    // A context load reads the same columns, so it fails on the same row.
    EXPECT_FALSE(load_context_events(store(), work, "c").ok()) << c.columns;
    // The load as JSON text fails the same way and writes nothing.
    std::string text = "kept";
    auto as_json = load_events_json(store(), work, text);
    ASSERT_FALSE(as_json.ok()) << c.columns;
    EXPECT_EQ(as_json.error(), loaded.error()) << c.columns;
    // On failure the output string keeps its old contents; nothing partial is appended.
    EXPECT_EQ(text, "kept");
    // A load that stopped at a row holds no read snapshot afterwards, so the
    // log can still be folded back into the file.
    auto other = raw_connection(path_);
    // A truncating checkpoint from another connection succeeds only if no reader on the store's
    // connection still holds the file.
    EXPECT_EQ(query_text(other, "PRAGMA wal_checkpoint(TRUNCATE)"), "0") << c.columns;
  }
  // Nothing else is lost.
  EXPECT_EQ(ids_of(load("w1")), std::vector<std::string>{"good"});
  EXPECT_EQ(ids_of(load("w2")), std::vector<std::string>{"fine"});
  // Listing works still succeeds, since it reads only work_id, at and rowid.
  EXPECT_TRUE(list_work_ids(store()).ok());
}

// The load command's text is what writing the loaded records gives, also for
// payloads stored by another program in another form.
TEST_F(EventStoreTest, LoadsAsJsonTextAsTheLoadedRecordsAreWritten) {
  EventRecord ai = event("e2", "w1", "2026-01-01T00:00:01.000Z");
  ai.actor = Actor::ai("gpt \"5\"");
  ai.causation_id = "e1";
  // Covers quotes, a newline, a non-ASCII letter, a control character, the largest unsigned 64-bit
  // number, null and a boolean, in keys out of order.
  ai.payload = {{"text", "line one\nline \"two\" \u00e9\x01"},
                {"at", {0.25, -3, 18446744073709551615u}},
                {"nested", {{"z", nullptr}, {"a", true}}}};
  EventRecord plain = event("e1", "w1", "2026-01-01T00:00:00.000Z");
  ASSERT_TRUE(append_events(store(), {plain, ai, event("other", "w2")}).ok());
  {
    auto connection = raw_connection(path_);
    // Payloads another program might write, in forms this store's writer would not produce itself.
    const char* stored[] = {
        R"({"b":1,"a":{"d":2,"c":3}})",  // keys out of order
        R"({"a":1,"a":2})",              // a repeated key
        "{ \"a\" : [ 1 , 2 ] }",         // white space
        R"(["\u00e9","\/","\u000A"])",   // escapes the writer does not use
        R"("tab\there\u001f")",          // escapes the writer does use
    };
    int n = 0;
    for (const char* payload : stored) {
      ASSERT_EQ(
          run(connection,
              "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
              "actor_kind) VALUES ('raw-" +
                  std::to_string(n++) + "', 'w1', 'c', 't', '2026-01-02T00:00:00.000Z', 1, '" +
                  payload + "', 'user')"),
          "")
          << payload;
    }
  }
  // Covers a whole work, a context holding only raw rows, a second work and an unknown work whose
  // list is empty.
  for (const auto& [work, context] :
       {std::pair<std::string, std::string>{"w1", ""}, {"w1", "c"}, {"w2", ""}, {"none", ""}}) {
    auto records =
        context.empty() ? load_events(store(), work) : load_context_events(store(), work, context);
    ASSERT_TRUE(records.ok());
    std::string expected;
    write_event_list(*records, expected);
    // Pre-filled so the check also shows the JSON loads append to the string rather than replace
    // it.
    std::string text = "[0],";
    auto loaded = context.empty() ? load_events_json(store(), work, text)
                                  : load_context_events_json(store(), work, context, text);
    ASSERT_TRUE(loaded.ok()) << debug_text(loaded.error());
    // The JSON load must match writing the records that a plain load returns, byte for byte.
    EXPECT_EQ(text, "[0]," + expected) << work << " " << context;
  }
}

TEST_F(EventStoreTest, AnActorKindOtherThanAiReadsAsTheUser) {
  // An ai row with an empty model, which append validation refuses, still loads as it is stored.
  auto connection = raw_connection(path_);
  // Only the column's CHECK keeps other kinds out; a copy without it may hold any.
  ASSERT_EQ(run(connection,
                "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
                "actor_kind, actor_model) VALUES ('x', 'w1', 'c', 't', 'a', 1, '[]', 'ai', '')"),
            "");
  auto loaded = load();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].actor, Actor::ai(""));
}

// A copy of the file without the table's CHECKs may pair the actor columns
// any way; each pairing loads, and loads as JSON text as its records write.
TEST_F(EventStoreTest, ActorColumnsTheChecksWouldRefuseLoadAsTheirRecordsWrite) {
  struct Case {
    const char* kind;
    const char* model;  // SQL
    Actor actor;
  };
  // A NULL or empty model on ai loads as an empty model. A model beside user is dropped. An
  // unknown kind loads as the user.
  const std::vector<Case> cases = {
      {"ai", "NULL", Actor::ai("")},
      {"ai", "''", Actor::ai("")},
      {"user", "'m'", Actor::user()},
      {"robot", "NULL", Actor::user()},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string work = "w" + std::to_string(n++);
    {
      auto connection = raw_connection(path_);
      ASSERT_EQ(run(connection,
                    "PRAGMA ignore_check_constraints = ON; "
                    "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
                    "actor_kind, actor_model) VALUES ('" +
                        work + "', '" + work + "', 'c', 't', 'a', 1, '[]', '" + c.kind + "', " +
                        c.model + ")"),
                "")
          << c.kind << " " << c.model;
    }
    const std::vector<EventRecord> records = load(work);
    ASSERT_EQ(records.size(), 1u) << c.kind << " " << c.model;
    EXPECT_EQ(records[0].actor, c.actor) << c.kind << " " << c.model;
    std::string expected;
    write_event_list(records, expected);
    std::string text;
    ASSERT_TRUE(load_events_json(store(), work, text).ok()) << c.kind << " " << c.model;
    // Starting from an empty string, the JSON text equals exactly what writing the loaded record
    // gives.
    EXPECT_EQ(text, expected) << c.kind << " " << c.model;
  }
}

// Another program holds the write lock for a while and commits a row of its
// own; the append waits up to its busy wait.
TEST_F(EventStoreTest, AnAppendWaitsForAnotherProgramsWriteLock) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    milliseconds held;
    milliseconds busy_wait;
    bool stored;
  };
  // The first case uses the store's usual busy wait and expects the append to outlast a one-second
  // hold; the second waits only 200 ms and must give up.
  const Case cases[] = {
      {"held for 1 s, within the usual wait", milliseconds(1000), kBusyWait, true},
      {"held longer than the wait", milliseconds(1000), milliseconds(200), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const auto path = folder.file("events.sqlite3");
    // The second argument sets how long this store waits for a lock held elsewhere.
    auto opened = open_store(path, c.busy_wait);
    ASSERT_TRUE(opened.ok());
    EventStore& mine = opened.value();
    ASSERT_TRUE(append_events(mine, {event("before")}).ok());

    auto other = raw_connection(path);
    // BEGIN IMMEDIATE takes the write lock at once, before the insert, so the store's BEGIN
    // IMMEDIATE has to wait.
    ASSERT_EQ(run(other, "BEGIN IMMEDIATE"), "");
    ASSERT_EQ(run(other,
                  "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
                  "actor_kind) VALUES ('theirs', 'w1', 'c', 't', 'z', 1, 'null', 'user')"),
              "");
    // Held longer than the wait means held until the append gave up: a fixed
    // hold could end first on a loaded machine, before the append even began.
    std::atomic<bool> answered = false;
    // Commits after the hold. When the append is expected to fail, it also waits until the append
    // has returned, bounded at 60 s so a hung append cannot stall the test forever.
    std::thread holder([&] {
      std::this_thread::sleep_for(c.held);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!c.stored && !answered && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
      }
      // EXPECT rather than ASSERT, since a fatal assertion would only leave this lambda.
      EXPECT_EQ(run(other, "COMMIT"), "");
    });
    auto appended = append_events(mine, {event("mine-1"), event("mine-2")});
    // Set only after the append returns, which releases the holder in the failing case.
    answered = true;
    holder.join();

    auto loaded = load_events(mine, "w1");
    ASSERT_TRUE(loaded.ok());
    if (c.stored) {
      EXPECT_TRUE(appended.ok()) << debug_text(appended.error());
      // The store's records share the default time text and follow "before" by rowid. The row
      // 'theirs' has at 'z', which sorts after any time beginning with a digit, so it loads last
      // though committed first.
      EXPECT_EQ(ids_of(loaded.value()),
                (std::vector<std::string>{"before", "mine-1", "mine-2", "theirs"}));
    } else {
      ASSERT_FALSE(appended.ok());
      // The message lacks the per-event prefix that insert failures carry.
      EXPECT_EQ(appended.error(), StoreError::failed("database is locked"));
      EXPECT_EQ(ids_of(loaded.value()), (std::vector<std::string>{"before", "theirs"}));
    }
  }
}

TEST_F(EventStoreTest, TwoProcessesAppendingAtOnceLoseNothing) {
  constexpr int kBatches = 40;
  constexpr int kPerBatch = 5;
  // Each process opens its own store on the same file, so the two processes compete for the file's
  // lock, not for one store's lock.
  const auto append_all = [this](const std::string& who) {
    auto opened = open_store(path_);
    if (!opened.ok()) return false;
    for (int b = 0; b < kBatches; ++b) {
      std::vector<EventRecord> batch;
      for (int i = 0; i < kPerBatch; ++i) {
        batch.push_back(event(who + "-" + std::to_string(b) + "-" + std::to_string(i)));
      }
      if (!append_events(opened.value(), batch).ok()) return false;
    }
    return true;
  };
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // _exit ends the child without running exit handlers or static destructors that belong to the
  // parent's test run. Its status reports whether every append succeeded.
  if (child == 0) ::_exit(append_all("child") ? 0 : 1);
  const bool mine = append_all("parent");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // 2 processes × 40 batches × 5 records gives 400 rows, none lost.
  EXPECT_EQ(count_rows(), std::to_string(2 * kBatches * kPerBatch));
}

TEST_F(EventStoreTest, ARowNestingTooDeeplyFailsItsLoad) {
  auto connection = raw_connection(path_);
  const auto insert = [&](const std::string& id, std::size_t depth) {
    // Depth d gives d opening brackets followed by d closing ones, for example depth 2 gives [[]].
    const std::string payload = std::string(depth, '[') + std::string(depth, ']');
    return run(connection,
               "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
               "actor_kind) VALUES ('" +
                   id + "', '" + id + "', 'c', 't', 'a', 1, '" + payload + "', 'user')");
  };
  // Exactly kMaxPayloadDepth levels still loads; the check is on depth beyond that.
  ASSERT_EQ(insert("deepest-allowed", kMaxPayloadDepth), "");
  ASSERT_EQ(insert("too-deep", 100'000), "");
  EXPECT_TRUE(load_events(store(), "deepest-allowed").ok());
  auto loaded = load_events(store(), "too-deep");
  ASSERT_FALSE(loaded.ok());
  // The parse error is reported at the payload's column, index 9, and names the 256-level limit.
  EXPECT_EQ(loaded.error(), StoreError::failed("Conversion error from type Text at index: 9, "
                                               "the payload nests deeper than 256 levels"));
}

TEST_F(EventStoreTest, RefusesToStoreAPayloadItCouldNotReadBack) {
  EventRecord deep = event("deep");
  json payload = json::array();
  // Starts at depth 1 and wraps once per pass, kMaxPayloadDepth times, so with 256 the result
  // nests 257 deep, one level past what a load accepts.
  for (std::size_t i = 1; i < kMaxPayloadDepth + 1; ++i) payload = json::array({payload});
  deep.payload = payload;
  EXPECT_EQ(append_events(store(), {event("fine"), deep}).error(),
            StoreError::broken({"[1] payload の入れ子が 256 段より深い"}));
  EXPECT_EQ(count_rows(), "0");
}

TEST_F(EventStoreTest, TheLogIsReadableByItsOwnerOnly) {
  ASSERT_TRUE(append_events(store(), {event("e1")}).ok());
  // After an append the write-ahead log and shared-memory files exist, so stat must find all
  // three.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto file = path_.string() + suffix;
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
  }
  // A file an earlier version left open to others is narrowed on opening.
  store_.reset();
  // Widens the mode to 0644; opening is expected to narrow it back to 0600.
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  ASSERT_TRUE(open_store(path_).ok());
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(EventStoreTest, AReadOnlyDatabaseStillLoadsButRefusesAppends) {
  ASSERT_TRUE(append_events(store(), {event("kept")}).ok());
  // A URI with mode=ro opens without write access; opening still succeeds.
  auto read_only = open_store("file:" + path_.string() + "?mode=ro");
  ASSERT_TRUE(read_only.ok()) << debug_text(read_only.error());
  auto appended = append_events(read_only.value(), {event("new")});
  ASSERT_FALSE(appended.ok());
  // The refusal comes at the insert, so the message names the event.
  EXPECT_EQ(
      appended.error(),
      StoreError::failed("イベント new を保存できない: attempt to write a readonly database"));
  auto loaded = load_events(read_only.value(), "w1");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(ids_of(loaded.value()), std::vector<std::string>{"kept"});
  EXPECT_EQ(count_rows(), "1");
}

TEST_F(EventStoreTest, AFaultInsideTheLockPoisonsTheStore) {
  ASSERT_TRUE(append_events(store(), {event("before")}).ok());
  // An exception thrown inside the lock comes back as Failed carrying its what() text.
  auto died = with_connection(store(), [](Connection&) -> Result<Unit, StoreError> {
    throw std::runtime_error("out of cheese");
  });
  ASSERT_FALSE(died.ok());
  EXPECT_EQ(died.error(), StoreError::failed("out of cheese"));

  const StoreError poisoned = StoreError::failed("poisoned lock: another task failed inside");
  // Every operation that takes the lock now returns the same poisoned error.
  EXPECT_EQ(append_events(store(), {event("after")}).error(), poisoned);
  EXPECT_EQ(load_events(store(), "w1").error(), poisoned);
  EXPECT_EQ(load_context_events(store(), "w1", "lettering").error(), poisoned);
  EXPECT_EQ(list_work_ids(store()).error(), poisoned);
  // Validation and the empty batch never take the lock.
  EXPECT_EQ(append_events(store(), {event("")}).error(), StoreError::broken({"[0] id が空"}));
  EXPECT_TRUE(append_events(store(), {}).ok());
  // The row stored before the fault remains.
  EXPECT_EQ(count_rows(), "1");
}

TEST_F(EventStoreTest, AFaultMidTransactionRollsItBackAndFreesTheFile) {
  auto died = with_connection(store(), [](Connection& connection) -> Result<Unit, StoreError> {
    EXPECT_EQ(run(connection, "BEGIN"), "");
    EXPECT_EQ(run(connection,
                  "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
                  "actor_kind) VALUES ('half', 'w1', 'c', 't', 'a', 1, 'null', 'user')"),
              "");
    // Thrown while the explicit transaction holds the write lock and one uncommitted row.
    throw std::bad_alloc();
  });
  ASSERT_FALSE(died.ok());
  // The half-written row was rolled back, not committed.
  EXPECT_EQ(count_rows(), "0");
  // Another program can write at once: no write lock was left behind.
  auto other = raw_connection(path_);
  // With no busy wait the insert fails at once if any lock were left behind, instead of waiting.
  sqlite3_busy_timeout(other.get(), 0);
  EXPECT_EQ(run(other,
                "INSERT INTO events (id, work_id, context, type, at, schema_version, payload, "
                "actor_kind) VALUES ('theirs', 'w1', 'c', 't', 'a', 1, 'null', 'user')"),
            "");
}

TEST_F(EventStoreTest, AnEmptyBatchTouchesNothing) {
  auto other = raw_connection(path_);
  // With no busy wait this connection fails at once if the store held any lock, instead of
  // waiting.
  sqlite3_busy_timeout(other.get(), 0);
  ASSERT_EQ(run(other, "BEGIN EXCLUSIVE"), "");
  // Returns success while another connection holds an exclusive lock that any read or write by the
  // store would run into.
  EXPECT_TRUE(append_events(store(), {}).ok());
  ASSERT_EQ(run(other, "COMMIT"), "");
}

TEST_F(EventStoreTest, StoresAreUsableFromSeveralThreads) {
  constexpr int kThreads = 4;
  constexpr int kBatches = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int b = 0; b < kBatches; ++b) {
        // Prefixes are unique per thread and batch, so no two threads append the same id.
        const std::string prefix = std::to_string(t) + "-" + std::to_string(b);
        EXPECT_TRUE(append_events(store(), {event(prefix + "a"), event(prefix + "b")}).ok());
        EXPECT_TRUE(load_events(store(), "w1").ok());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads × 25 batches × 2 records gives 200 records, all loaded.
  EXPECT_EQ(load().size(), static_cast<std::size_t>(kThreads * kBatches * 2));
}

}  // namespace
}  // namespace quillmar::store
