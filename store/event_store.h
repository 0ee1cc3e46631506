#pragma once

// The append-only event log in one SQLite file (events.sqlite3).
//
// open_store opens (and if new, creates) the database once at start-up; the
// returned EventStore owns the one connection for the life of the process,
// behind one mutex. Every operation is synchronous, runs on the calling thread
// and reports failures as StoreError values; nothing throws.
//
// If an operation dies abnormally (an unexpected exception, not an ordinary
// error) while holding the store's lock, the lock is poisoned: that call
// returns Failed with the exception's text and every later operation fails at
// its lock step with "poisoned lock: another task failed inside".

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/event_record.h"
#include "store/sqlite_handle.h"
#include "store/store_error.h"

namespace quillmar::store {

// The schema version this build creates and the newest it opens.
inline constexpr std::int64_t kSchemaVersion = 1;

// Movable so it can be returned and registered as shared state; a store that
// was moved from holds nothing and must not be used again.
class EventStore {
 public:
  explicit EventStore(Connection connection);
  ~EventStore();
  EventStore(EventStore&&) noexcept;
  EventStore& operator=(EventStore&&) noexcept;
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  // Shared with the operations in event_store.cpp and store_state.h.
  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// How long an operation waits for a lock another program holds.
inline constexpr std::chrono::milliseconds kBusyWait{5000};

// Opens the database at `path` (read and write, created when missing, URI file
// names accepted), sets the busy wait (kBusyWait unless given) and the WAL
// journal, and migrates it. The file and its journals are made readable by
// their owner only. Every failure is StoreError::Failed with SQLite's (or the
// path check's) text; the connection is then closed.
Result<EventStore, StoreError> open_store(const std::filesystem::path& path);
Result<EventStore, StoreError> open_store(const std::filesystem::path& path,
                                          std::chrono::milliseconds busy_wait);

// Brings a freshly opened connection to the current schema and wraps it.
// A file newer than this build is refused and left unchanged.
Result<EventStore, StoreError> migrate_store(Connection connection);

// The pragma user_version of the connection's main database.
Result<std::int64_t, StoreError> read_user_version(Connection& connection);

// Validates the batch, then stores it whole in one transaction, or not at all.
// Broken lists every validation problem; Duplicate names ids already stored.
// An empty batch succeeds without touching the database.
Result<Unit, StoreError> append_events(EventStore& store, const std::vector<EventRecord>& batch);

// The work's records in log order (ascending `at` as text, then insertion).
Result<std::vector<EventRecord>, StoreError> load_events(EventStore& store,
                                                         std::string_view work_id);

// The work's records of one context, in log order.
Result<std::vector<EventRecord>, StoreError> load_context_events(EventStore& store,
                                                                 std::string_view work_id,
                                                                 std::string_view context);

// The work's records in log order as one JSON array, appended to `out`:
// each record as write_event writes it, its payload passed on from the
// stored text, checked once and not built into a value (see
// append_payload_text). Fails as load_events does, appending nothing.
Result<Unit, StoreError> load_events_json(EventStore& store, std::string_view work_id,
                                          std::string& out);

// The same for the work's records of one context.
Result<Unit, StoreError> load_context_events_json(EventStore& store, std::string_view work_id,
                                                  std::string_view context, std::string& out);

// Every work with records, each once, ordered by its earliest `at`, then by
// its earliest row.
Result<std::vector<std::string>, StoreError> list_work_ids(EventStore& store);

// Maps one row of the store's select list (id, work_id, context, type,
// schema_version, at, causation_id, actor_kind, actor_model, payload) to a
// record; the error is the first column that cannot be read.
Result<EventRecord, std::string> row_to_event(Statement& row);

}  // namespace quillmar::store
