#pragma once

// The SQL texts of the event database: its schema batch and the statements
// that write and read rows. Other tools that open events.sqlite3 rely on
// these names, constraints and messages, so they change only with the schema
// version.

#include <string_view>

namespace quillmar::store {

// Creates the tables with their indexes and append-only triggers.
// Every statement is IF NOT EXISTS, so running it over a partly built file
// completes it. Lines end in CR LF.
inline constexpr std::string_view kSchemaBatch =
    "CREATE TABLE IF NOT EXISTS events (\r\n"
    "  id TEXT PRIMARY KEY,\r\n"
    "  work_id TEXT NOT NULL,\r\n"
    "  context TEXT NOT NULL,\r\n"
    "  type TEXT NOT NULL,\r\n"
    "  schema_version INTEGER NOT NULL,\r\n"
    "  at TEXT NOT NULL,\r\n"
    "  causation_id TEXT,\r\n"
    "  actor_kind TEXT NOT NULL CHECK (actor_kind IN ('user', 'ai')),\r\n"
    "  actor_model TEXT,\r\n"
    "  payload TEXT NOT NULL,\r\n"
    "  synced_at TEXT,\r\n"
    "  CHECK ((actor_kind = 'ai') = (actor_model IS NOT NULL))\r\n"
    ");\r\n"
    "CREATE INDEX IF NOT EXISTS events_work_at_idx ON events (work_id, at);\r\n"
    "CREATE INDEX IF NOT EXISTS events_work_context_idx ON events (work_id, context);\r\n"
    "CREATE INDEX IF NOT EXISTS events_actor_idx ON events (work_id, actor_kind, actor_model);\r\n"
    "-- Groundwork for a later sync with a server: unsent events, per-work cursors.\r\n"
    "CREATE INDEX IF NOT EXISTS events_unsynced_idx ON events (synced_at)\r\n"
    "  WHERE synced_at IS NULL;\r\n"
    "CREATE TABLE IF NOT EXISTS sync_cursors (\r\n"
    "  work_id TEXT PRIMARY KEY,\r\n"
    "  last_seq INTEGER NOT NULL\r\n"
    ");\r\n"
    "CREATE TRIGGER IF NOT EXISTS events_no_delete\r\n"
    "BEFORE DELETE ON events\r\n"
    "BEGIN\r\n"
    "  SELECT RAISE(ABORT, 'events は追記のみ（削除できない）');\r\n"
    "END;\r\n"
    "CREATE TRIGGER IF NOT EXISTS events_no_update\r\n"
    "BEFORE UPDATE OF id, work_id, context, type, schema_version, at, causation_id, actor_kind, "
    "actor_model, payload ON events\r\n"
    "BEGIN\r\n"
    "  SELECT RAISE(ABORT, 'events は追記のみ（外枠は書き換えられない）');\r\n"
    "END;\r\n";

inline constexpr std::string_view kInsertEventSql =
    "INSERT INTO events\n"
    "  (id, work_id, context, type, schema_version, at, causation_id, actor_kind, actor_model, "
    "payload)\n"
    "  VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

// The select list shared by the reads; row_to_event maps its columns.
#define QUILLMAR_EVENT_SELECT_LIST                                         \
  "SELECT id, work_id, context, type, schema_version, at, causation_id,\n" \
  "       actor_kind, actor_model, payload\n"                              \
  "  FROM events"

inline constexpr std::string_view kLoadEventsSql =
    QUILLMAR_EVENT_SELECT_LIST " WHERE work_id = ?1 ORDER BY at, rowid";

inline constexpr std::string_view kLoadContextEventsSql =
    QUILLMAR_EVENT_SELECT_LIST " WHERE work_id = ?1 AND context = ?2 ORDER BY at, rowid";

#undef QUILLMAR_EVENT_SELECT_LIST

// How many rows each of the reads above gives, with the same parameters.
inline constexpr std::string_view kCountEventsSql =
    "SELECT count(*) FROM events WHERE work_id = ?1";

inline constexpr std::string_view kCountContextEventsSql =
    "SELECT count(*) FROM events WHERE work_id = ?1 AND context = ?2";

inline constexpr std::string_view kListWorkIdsSql =
    "SELECT work_id FROM events GROUP BY work_id ORDER BY MIN(at), MIN(rowid)";

}  // namespace quillmar::store
