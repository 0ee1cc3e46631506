#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "store/event_sql.h"
#include "store/event_store.h"
#include "store/store_state.h"
#include "store/test_support.h"

namespace quillmar::store {
namespace {

using quillmar::testing::TempDir;
using testing::query_text;
using testing::raw_connection;
using testing::run;

// Lists every schema object as "type name" lines in creation order, since sqlite_master rowids
// follow creation; a failed prepare gives an empty string.
std::string schema_objects(Connection& connection) {
  std::string names;
  auto statement =
      connection.prepare("SELECT type || ' ' || name FROM sqlite_master ORDER BY rowid");
  while (statement && statement->step().value()) {
    names += std::string(statement->column_text(0)) + "\n";
  }
  return names;
}

// Eight created objects plus the two indexes SQLite adds itself for the TEXT primary keys of
// events and sync_cursors.
const char* const kExpectedObjects =
    "table events\n"
    "index sqlite_autoindex_events_1\n"
    "index events_work_at_idx\n"
    "index events_work_context_idx\n"
    "index events_actor_idx\n"
    "index events_unsynced_idx\n"
    "table sync_cursors\n"
    "index sqlite_autoindex_sync_cursors_1\n"
    "trigger events_no_delete\n"
    "trigger events_no_update\n";

const char* const kInsertRow =
    "INSERT INTO events (id, work_id, context, type, schema_version, at, actor_kind, payload) "
    "VALUES ('r1', 'w', 'c', 't', 1, 'a', 'user', 'null')";

// Requires every line of the batch to end in CR LF and every CREATE to be guarded, so the batch
// can run again over a file that already has part of the schema.
TEST(SchemaBatch, IsIdempotentAndUsesCrLfLines) {
  const std::string batch(kSchemaBatch);
  // Also fails when the batch has no line feed at all: find gives npos, and npos + 1 wraps to
  // zero.
  EXPECT_EQ(batch.find('\n'), batch.find("\r\n") + 1);
  for (std::size_t at = batch.find('\n'); at != std::string::npos; at = batch.find('\n', at + 1)) {
    ASSERT_EQ(batch[at - 1], '\r') << "line feed without carriage return at " << at;
  }
  std::size_t creates = 0, guarded = 0;
  for (std::size_t at = batch.find("CREATE "); at != std::string::npos;
       at = batch.find("CREATE ", at + 1)) {
    ++creates;
    // The guard must be on the same line as its CREATE; when no line feed follows, find gives npos
    // and any match counts.
    if (batch.find("IF NOT EXISTS", at) < batch.find('\n', at)) ++guarded;
  }
  // Two tables, four created indexes and two triggers.
  EXPECT_EQ(creates, 8u);
  EXPECT_EQ(guarded, creates);
}

TEST(OpenStore, CreatesANewFileWithTheWholeSchema) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  {
    auto store = open_store(path);
    ASSERT_TRUE(store.ok()) << debug_text(store.error());
    // Waits out another program's lock for up to five seconds.
    auto busy = with_connection(store.value(), [](Connection& connection) {
      // busy_timeout is reported in milliseconds.
      return Result<std::string, StoreError>(query_text(connection, "PRAGMA busy_timeout"));
    });
    EXPECT_EQ(busy.value(), "5000");
  }
  auto connection = raw_connection(path);
  EXPECT_EQ(schema_objects(connection), kExpectedObjects);
  EXPECT_EQ(query_text(connection, "PRAGMA user_version"), "1");
  // WAL mode is kept in the file itself, so a later plain connection still reports it.
  EXPECT_EQ(query_text(connection, "PRAGMA journal_mode"), "wal");
  auto version = read_user_version(connection);
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version.value(), 1);
}

// Every row of `sql`, its columns joined by "|", one row per line.
std::string rows_of(Connection& connection, const std::string& sql) {
  std::string out;
  auto statement = connection.prepare(sql);
  if (!statement) return "error: " + statement.error();
  // The column count is read once, before stepping, and every row is printed with that many
  // fields.
  const int columns = sqlite3_column_count(statement->get());
  while (statement->step().value()) {
    for (int i = 0; i < columns; ++i) {
      if (i != 0) out += "|";
      out += statement->column_text(i);
    }
    out += "\n";
  }
  return out;
}

TEST(OpenStore, GivesTheTablesAndIndexesTheirColumnsInOrder) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  ASSERT_TRUE(open_store(path).ok());
  auto connection = raw_connection(path);
  struct Case {
    std::string sql;
    std::string rows;
  };
  // notnull is quoted because it is an SQL keyword. The id column shows notnull 0 because SQLite
  // does not make a non-INTEGER primary key of a rowid table NOT NULL.
  const std::string columns = R"(SELECT name, type, "notnull", pk FROM pragma_table_info)";
  const std::vector<Case> cases = {
      {columns + "('events')",
       "id|TEXT|0|1\n"
       "work_id|TEXT|1|0\n"
       "context|TEXT|1|0\n"
       "type|TEXT|1|0\n"
       "schema_version|INTEGER|1|0\n"
       "at|TEXT|1|0\n"
       "causation_id|TEXT|0|0\n"
       "actor_kind|TEXT|1|0\n"
       "actor_model|TEXT|0|0\n"
       "payload|TEXT|1|0\n"
       "synced_at|TEXT|0|0\n"},
      {columns + "('sync_cursors')",
       "work_id|TEXT|0|1\n"
       "last_seq|INTEGER|1|0\n"},
      // Index name, whether it is partial, its columns in key order.
      {"SELECT il.name, il.partial, (SELECT group_concat(name, ',') FROM "
       "(SELECT name FROM pragma_index_info(il.name) ORDER BY seqno)) "
       "FROM pragma_index_list('events') il WHERE il.origin = 'c' ORDER BY il.name",
       "events_actor_idx|0|work_id,actor_kind,actor_model\n"
       "events_unsynced_idx|1|synced_at\n"
       "events_work_at_idx|0|work_id,at\n"
       "events_work_context_idx|0|work_id,context\n"},
      {"SELECT count(*) FROM sqlite_master WHERE name = 'events_unsynced_idx' "
       "AND sql LIKE '%WHERE synced_at IS NULL'",
       "1\n"},
      // An ordinary rowid table.
      {"SELECT count(*) FROM sqlite_master WHERE name = 'events' AND sql LIKE '%WITHOUT ROWID%'",
       "0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(rows_of(connection, c.sql), c.rows) << c.sql;
}

// A file holding a prefix of the batch, with no version set, gets the rest of it; the guards let
// the first table and index be created again without error.
TEST(OpenStore, RunsTheBatchAgainOverAPartlyBuiltFile) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  {
    auto connection = raw_connection(path);
    // As if an earlier batch stopped after the first table and one index.
    const std::string batch(kSchemaBatch);
    // The cut falls just before the third CREATE, so the file holds events and events_work_at_idx
    // only.
    ASSERT_EQ(run(connection, batch.substr(0, batch.find("CREATE INDEX IF NOT EXISTS events_work_"
                                                         "context_idx"))),
              "");
  }
  ASSERT_TRUE(open_store(path).ok());
  auto connection = raw_connection(path);
  EXPECT_EQ(schema_objects(connection), kExpectedObjects);
  EXPECT_EQ(query_text(connection, "PRAGMA user_version"), "1");
}

// Dropping an index and opening again shows that a file already at version 1 is taken as built and
// the batch is not run over it.
TEST(OpenStore, OpeningAVersionOneFileAgainRunsNoSchemaStatement) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  ASSERT_TRUE(open_store(path).ok());
  {
    auto connection = raw_connection(path);
    ASSERT_EQ(run(connection, "DROP INDEX events_actor_idx"), "");
  }
  ASSERT_TRUE(open_store(path).ok());
  auto connection = raw_connection(path);
  EXPECT_EQ(
      query_text(connection, "SELECT count(*) FROM sqlite_master WHERE name = 'events_actor_idx'"),
      "0");
}

// A version above 1 is refused before anything is written: the file keeps version 2 and no tables.
TEST(OpenStore, RefusesANewerFileAndLeavesItUnchanged) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  {
    auto connection = raw_connection(path);
    ASSERT_EQ(run(connection, "PRAGMA user_version = 2"), "");
  }
  auto store = open_store(path);
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error(),
            StoreError::failed("この版より新しいデータベース（user_version=2 > "
                               "1）。新しい版のアプリで開いたファイルを古い版で開こうとしている"));
  auto connection = raw_connection(path);
  EXPECT_EQ(query_text(connection, "PRAGMA user_version"), "2");
  EXPECT_EQ(query_text(connection, "SELECT count(*) FROM sqlite_master"), "0");
}

// Version 1 alone marks the file as built, so no table is created and each operation fails on its
// first statement.
TEST(OpenStore, VersionOneWithoutTablesOpensButEveryOperationFails) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  {
    auto connection = raw_connection(path);
    ASSERT_EQ(run(connection, "PRAGMA user_version = 1"), "");
  }
  auto store = open_store(path);
  ASSERT_TRUE(store.ok()) << debug_text(store.error());
  const StoreError no_table = StoreError::failed("no such table: events");
  EventRecord record;
  // Fills every required text so the insert itself is the only thing that can fail.
  record.id = record.work_id = record.context = record.type = record.at = "x";
  record.schema_version = 1;
  // The append fails at preparing its insert, naming the first record.
  EXPECT_EQ(append_events(store.value(), {record}).error(),
            StoreError::failed("イベント x を保存できない: no such table: events"));
  EXPECT_EQ(load_events(store.value(), "w").error(), no_table);
  EXPECT_EQ(load_context_events(store.value(), "w", "c").error(), no_table);
  EXPECT_EQ(list_work_ids(store.value()).error(), no_table);
  auto connection = raw_connection(path);
  EXPECT_EQ(query_text(connection, "SELECT count(*) FROM sqlite_master"), "0");
}

// A version below 1 is treated like a new file: the batch runs and the version becomes 1.
TEST(OpenStore, NegativeVersionGetsTheSchemaAndVersionOne) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  {
    auto connection = raw_connection(path);
    ASSERT_EQ(run(connection, "PRAGMA user_version = -5"), "");
  }
  auto store = open_store(path);
  ASSERT_TRUE(store.ok()) << debug_text(store.error());
  auto connection = raw_connection(path);
  EXPECT_EQ(query_text(connection, "PRAGMA user_version"), "1");
  EXPECT_EQ(schema_objects(connection), kExpectedObjects);
}

TEST(OpenStore, FailsWithATextForPathsAndFilesItCannotUse) {
  TempDir folder;
  const auto garbage = folder.file("garbage.sqlite3");
  // 4096 bytes of 'x' form no SQLite header.
  std::ofstream(garbage) << std::string(4096, 'x');
  const auto empty_folder = folder.file("a-folder");
  std::filesystem::create_directory(empty_folder);

  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  // Each path must fail with this exact text: missing folder, a directory, a non-database file, a
  // name that is not valid UTF-8, and a name holding a NUL.
  const std::vector<Case> cases = {
      {folder.file("missing-folder/events.sqlite3"), "unable to open database file"},
      {empty_folder, "unable to open database file"},
      {garbage, "file is not a database"},
      {folder.file("bad-\xff-name.sqlite3"),
       "Invalid path: \"" + folder.path().string() + "/bad-\\xff-name.sqlite3\""},
      {folder.path().string() + std::string("/nul\0name", 9),
       "nul byte found in provided data at position: " +
           std::to_string(folder.path().string().size() + 4)},
  };
  for (const auto& c : cases) {
    auto store = open_store(c.path);
    ASSERT_FALSE(store.ok()) << c.path;
    EXPECT_EQ(store.error(), StoreError::failed(c.message)) << c.path;
  }
  // The file that is not a database is left as it was.
  EXPECT_EQ(std::filesystem::file_size(garbage), 4096u);
}

// Triggers refuse any delete and any update that touches a column other than synced_at.
TEST(EventsTable, IsAppendOnlyExceptForSyncedAt) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  ASSERT_TRUE(open_store(path).ok());
  auto connection = raw_connection(path);
  ASSERT_EQ(run(connection, kInsertRow), "");

  struct Case {
    std::string sql;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"DELETE FROM events", "error: events は追記のみ（削除できない）"},
      {"UPDATE events SET payload = '1'", "error: events は追記のみ（外枠は書き換えられない）"},
      {"UPDATE events SET id = 'r2'", "error: events は追記のみ（外枠は書き換えられない）"},
      {"UPDATE events SET actor_model = NULL",
       "error: events は追記のみ（外枠は書き換えられない）"},
      {"UPDATE events SET synced_at = 'now'", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(run(connection, c.sql), c.result) << c.sql;
  // "nownull" shows synced_at took the update while payload kept its 'null'.
  EXPECT_EQ(query_text(connection, "SELECT synced_at || payload FROM events"), "nownull");
}

// The CHECK ties actor_kind to actor_model: 'user' needs a NULL model, 'ai' needs one. Any other
// kind, and a kind in another case, is refused.
TEST(EventsTable, StoresAModelExactlyForAiActors) {
  TempDir folder;
  const auto path = folder.file("events.sqlite3");
  ASSERT_TRUE(open_store(path).ok());
  auto connection = raw_connection(path);
  struct Case {
    std::string kind_and_model;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"'user', NULL", true}, {"'ai', 'm'", true},    {"'ai', NULL", false},
      {"'user', 'm'", false}, {"'bot', NULL", false}, {"'AI', 'm'", false},
  };
  // Each insert gets its own id, so a refusal can only come from the CHECK and never from the
  // primary key.
  int n = 0;
  for (const auto& c : cases) {
    const std::string sql =
        "INSERT INTO events (id, work_id, context, type, schema_version, at, actor_kind, "
        "actor_model, payload) VALUES ('id" +
        std::to_string(n++) + "', 'w', 'c', 't', 1, 'a', " + c.kind_and_model + ", 'null')";
    const std::string result = run(connection, sql);
    if (c.accepted) {
      EXPECT_EQ(result, "") << c.kind_and_model;
    } else {
      EXPECT_NE(result.find("CHECK constraint failed"), std::string::npos)
          << c.kind_and_model << ": " << result;
    }
  }
}

}  // namespace
}  // namespace quillmar::store
