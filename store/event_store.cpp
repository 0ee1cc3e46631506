#include "store/event_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "store/answer_size.h"
#include "store/byte_scan.h"
#include "store/event_json.h"
#include "store/event_sql.h"
#include "store/json_text.h"
#include "store/payload_reader.h"
#include "store/store_state.h"
#include "store/unicode_text.h"

namespace quillmar::store {

EventStore::EventStore(Connection connection)
    : state_(std::make_unique<State>(std::move(connection))) {}
EventStore::~EventStore() = default;
EventStore::EventStore(EventStore&&) noexcept = default;
EventStore& EventStore::operator=(EventStore&&) noexcept = default;

namespace {

StoreError failed(std::string message) { return StoreError::failed(std::move(message)); }

// Ends an open transaction that was not committed, so a batch that failed
// half-way leaves nothing behind. A failing ROLLBACK is ignored: the original
// failure is the one worth reporting.
class RollbackUnlessCommitted {
 public:
  explicit RollbackUnlessCommitted(Connection& connection) : connection_(connection) {}
  ~RollbackUnlessCommitted() {
    if (connection_.in_transaction()) (void)connection_.execute_batch("ROLLBACK");
  }
  RollbackUnlessCommitted(const RollbackUnlessCommitted&) = delete;
  RollbackUnlessCommitted& operator=(const RollbackUnlessCommitted&) = delete;

 private:
  Connection& connection_;
};

// Validation of a batch before anything is locked; every problem is listed.
std::vector<std::string> validate_batch(const std::vector<EventRecord>& batch) {
  std::vector<std::string> problems;
  std::unordered_set<std::string_view> seen_ids;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const EventRecord& record = batch[i];
    // Written only for a record with a problem: most batches have none.
    const auto position = [i] { return "[" + std::to_string(i) + "] "; };
    const std::pair<std::string_view, const std::string*> texts[] = {
        {"id", &record.id},     {"workId", &record.work_id}, {"context", &record.context},
        {"type", &record.type}, {"at", &record.at},
    };
    for (const auto& [key, text] : texts) {
      if (is_blank(*text)) problems.push_back(position() + std::string(key) + " が空");
    }
    if (record.schema_version < 1) {
      problems.push_back(position() +
                         "schemaVersion が 1 以上でない: " + std::to_string(record.schema_version));
    }
    if (const auto* ai = record.actor.as_ai(); ai != nullptr && is_blank(ai->model)) {
      problems.push_back(position() + "actor が ai なのに model が空");
    }
    if (json_value_depth(record.payload) > kMaxPayloadDepth) {
      problems.push_back(position() + "payload の入れ子が " + std::to_string(kMaxPayloadDepth) +
                         " 段より深い");
    }
    if (!seen_ids.insert(record.id).second) {
      problems.push_back(position() + "同じバッチに id が2回ある: " + record.id);
    }
  }
  return problems;
}

std::string id_lookup_sql(std::size_t count) {
  std::string sql = "SELECT id FROM events WHERE id IN (";
  for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ", ?";
  return sql + ")";
}

// The ids of the batch already stored, in the order the queries yield them:
// one query per run of ids as long as the connection's parameter limit.
Result<std::vector<std::string>, StoreError> find_stored_ids(
    Connection& connection, const std::vector<EventRecord>& batch) {
  const auto limit =
      static_cast<std::size_t>(sqlite3_limit(connection.get(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
  std::vector<std::string> found;
  for (std::size_t from = 0; from < batch.size(); from += limit) {
    const std::size_t count = std::min(limit, batch.size() - from);
    auto statement = connection.prepare(id_lookup_sql(count));
    if (!statement) return Err(failed(std::move(statement).error()));
    for (std::size_t i = 0; i < count; ++i) {
      auto bound = statement->bind_text(static_cast<int>(i + 1), batch[from + i].id);
      if (!bound) return Err(failed(std::move(bound).error()));
    }
    for (;;) {
      auto row = statement->step();
      if (!row) return Err(failed(std::move(row).error()));
      if (!row.value()) break;
      found.emplace_back(statement->column_text(0));
    }
  }
  return found;
}

// Inserts one record with the batch's insert statement; `payload` is scratch
// space for the payload's text, which must outlive the step.
Result<Unit, SqliteMessage> insert_event(Statement& s, const EventRecord& record,
                                         std::string& payload) {
  s.reset();
  payload.clear();
  write_json_value(record.payload, payload);
  const auto* ai = record.actor.as_ai();
  for (auto bound : {
           s.bind_text(1, record.id),
           s.bind_text(2, record.work_id),
           s.bind_text(3, record.context),
           s.bind_text(4, record.type),
           s.bind_int64(5, record.schema_version),
           s.bind_text(6, record.at),
           record.causation_id ? s.bind_text(7, *record.causation_id) : s.bind_null(7),
           s.bind_text(8, ai != nullptr ? "ai" : "user"),
           ai != nullptr ? s.bind_text(9, ai->model) : s.bind_null(9),
           s.bind_text(10, payload),
       }) {
    if (!bound) return Err(std::move(bound).error());
  }
  auto done = s.step();
  if (!done) return Err(std::move(done).error());
  return Unit{};
}

Result<Unit, StoreError> append_locked(Connection& connection,
                                       const std::vector<EventRecord>& batch) {
  // Begun as the writer: waiting for another copy's write lock is then the
  // busy wait of the connection. A deferred transaction would take that lock
  // only at the first insert, after reading, and SQLite refuses such an
  // upgrade at once, without waiting.
  if (auto begun = connection.execute_batch("BEGIN IMMEDIATE"); !begun) {
    return Err(failed(std::move(begun).error()));
  }
  RollbackUnlessCommitted rollback(connection);

  const auto cannot_store = [](const EventRecord& record, const SqliteMessage& why) {
    return failed("イベント " + record.id + " を保存できない: " + why);
  };
  // The insert stays prepared for the connection's life, so a batch pays only
  // for binding and stepping. A statement that cannot be prepared fails at
  // the first record, as it would for each.
  auto insert = connection.cached(kInsertEventSql);
  if (!insert) return Err(cannot_store(batch.front(), insert.error()));
  std::string payload;
  for (const EventRecord& record : batch) {
    auto inserted = insert_event(**insert, record, payload);
    if (inserted) continue;
    // Stored ids are looked up only when the key refuses a row, so a batch
    // that goes in never pays for the lookup. The batch is undone first, so
    // only ids stored before it are named; a refusal that was not about a
    // stored id (a trigger's own table, say) is reported as it came.
    const bool key_refused =
        sqlite3_extended_errcode(connection.get()) == SQLITE_CONSTRAINT_PRIMARYKEY;
    (*insert)->reset();
    if (!key_refused) return Err(cannot_store(record, inserted.error()));
    if (auto undone = connection.execute_batch("ROLLBACK"); !undone) {
      return Err(failed(std::move(undone).error()));
    }
    auto stored = find_stored_ids(connection, batch);
    if (!stored) return Err(std::move(stored).error());
    if (!stored->empty()) return Err(StoreError::duplicate(std::move(stored).value()));
    return Err(cannot_store(record, inserted.error()));
  }
  (*insert)->reset();
  if (auto committed = connection.execute_batch("COMMIT"); !committed) {
    // The guard rolls back if the failed COMMIT left the transaction open.
    return Err(failed(std::move(committed).error()));
  }
  return Unit{};
}

// Binds a read's parameters as texts, from the first on.
Result<Unit, StoreError> bind_texts(Statement& statement,
                                    std::initializer_list<std::string_view> params) {
  int index = 1;
  for (std::string_view param : params) {
    auto bound = statement.bind_text(index++, param);
    if (!bound) return Err(failed(std::move(bound).error()));
  }
  return Unit{};
}

// A read's statement with its parameters bound as texts.
Result<Statement, StoreError> prepare_read(Connection& connection, std::string_view sql,
                                           std::initializer_list<std::string_view> params) {
  auto statement = connection.prepare(sql);
  if (!statement) return Err(failed(std::move(statement).error()));
  if (auto bound = bind_texts(*statement, params); !bound) return Err(std::move(bound).error());
  return std::move(statement).value();
}

// The connection's kept statement for a read, with its parameters bound; the
// statement is reset when this goes, so a read that stopped early does not
// keep the database's read snapshot open.
class KeptRead {
 public:
  static Result<KeptRead, StoreError> bind(Connection& connection, std::string_view sql,
                                           std::initializer_list<std::string_view> params) {
    auto statement = connection.cached(sql);
    if (!statement) return Err(failed(std::move(statement).error()));
    KeptRead read(**statement);
    if (auto bound = bind_texts(read.statement(), params); !bound) {
      return Err(std::move(bound).error());
    }
    return read;
  }
  KeptRead(KeptRead&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
  KeptRead& operator=(KeptRead&&) = delete;
  ~KeptRead() {
    if (statement_ != nullptr) statement_->reset();
  }
  Statement& statement() const { return *statement_; }

 private:
  explicit KeptRead(Statement& statement) : statement_(&statement) {}
  Statement* statement_;
};

// Runs one of the reads: binds the texts, reads every row straight into a new
// element of the list (no copy of the record on the way), all or nothing.
// `read_row(Statement&, Row&)` gives the row's error text, if any.
template <class Row, class ReadRow>
Result<std::vector<Row>, StoreError> read_rows(EventStore& store, std::string_view sql,
                                               std::initializer_list<std::string_view> params,
                                               ReadRow read_row) {
  return with_connection(store,
                         [&](Connection& connection) -> Result<std::vector<Row>, StoreError> {
                           auto statement = prepare_read(connection, sql, params);
                           if (!statement) return Err(std::move(statement).error());
                           std::vector<Row> rows;
                           for (;;) {
                             auto ready = statement->step();
                             if (!ready) return Err(failed(std::move(ready).error()));
                             if (!ready.value()) break;
                             if (auto error = read_row(*statement, rows.emplace_back())) {
                               return Err(failed(std::move(*error)));
                             }
                           }
                           return rows;
                         });
}

using ColumnError = std::optional<std::string>;

std::string invalid_column_type(const Statement& row, int index) {
  return "Invalid column type " + std::string(column_type_name(row.column_type(index))) +
         " at index: " + std::to_string(index) + ", name: " + std::string(row.column_name(index));
}

std::string invalid_utf8(int index) {
  return "Conversion error from type Text at index: " + std::to_string(index) +
         ", invalid utf-8 sequence";
}

// The text of `column`, which must be text, checked to be UTF-8; valid until
// the row moves on. `plain` is cleared unless the text is plain JSON text,
// which the one scan that finds it UTF-8 tells as well.
Result<std::string_view, std::string> typed_text_view(const Statement& row, int index,
                                                      const Column& column, bool& plain) {
  if (column.type() != ColumnType::kText) return Err(invalid_column_type(row, index));
  const std::string_view text = column.text();
  if (is_plain_json_text(text)) return text;
  plain = false;
  if (!is_valid_utf8(text)) return Err(invalid_utf8(index));
  return text;
}

// The column's text, checked to be UTF-8; valid until the row moves on.
Result<std::string_view, std::string> column_text_view(const Statement& row, int index,
                                                       bool& plain) {
  return typed_text_view(row, index, row.column(index), plain);
}

// Like column_text_view, but NULL is allowed and gives no text.
Result<std::optional<std::string_view>, std::string> column_optional_text_view(const Statement& row,
                                                                               int index,
                                                                               bool& plain) {
  const Column column = row.column(index);
  if (column.type() == ColumnType::kNull) return std::optional<std::string_view>();
  auto text = typed_text_view(row, index, column, plain);
  if (!text) return Err(std::move(text).error());
  return std::optional<std::string_view>(text.value());
}

ColumnError read_column(const Statement& row, int index, std::string& out) {
  bool plain = true;
  auto text = column_text_view(row, index, plain);
  if (!text) return std::move(text).error();
  out.assign(text.value());
  return std::nullopt;
}

// Reads the columns in the order the log's rows are checked: actor_kind,
// actor_model and payload first, then id to causation_id; the first column
// that cannot be read names the error. The payload text goes to
// `read_payload(text)`, which gives the JSON reader's error, if any; a payload
// that is UTF-8 but not JSON is reported after all the other columns. The
// views in `fields` hold until the row moves on.
template <class ReadPayload>
ColumnError read_row_fields(const Statement& row, EventFields& fields, ReadPayload&& read_payload) {
  bool kind_plain = true;  // the kind is not written as it is stored
  auto actor_kind = column_text_view(row, 7, kind_plain);
  if (!actor_kind) return std::move(actor_kind).error();
  bool plain = true;
  auto actor_model = column_optional_text_view(row, 8, plain);
  if (!actor_model) return std::move(actor_model).error();
  const Column payload_column = row.column(9);
  if (payload_column.type() != ColumnType::kText) return invalid_column_type(row, 9);
  // Both JSON readers check UTF-8, so the text needs its own check only when
  // it fails to parse.
  const std::string_view payload_text = payload_column.text();
  Result<Unit, std::string> payload = read_payload(payload_text);
  if (!payload && !is_valid_utf8(payload_text)) return invalid_utf8(9);

  const std::pair<int, std::string_view*> texts[] = {
      {0, &fields.id}, {1, &fields.work_id}, {2, &fields.context}, {3, &fields.type}};
  for (const auto& [index, slot] : texts) {
    auto text = column_text_view(row, index, plain);
    if (!text) return std::move(text).error();
    *slot = text.value();
  }
  const Column version = row.column(4);
  if (version.type() != ColumnType::kInteger) return invalid_column_type(row, 4);
  fields.schema_version = version.int64();
  auto at = column_text_view(row, 5, plain);
  if (!at) return std::move(at).error();
  fields.at = at.value();
  auto causation = column_optional_text_view(row, 6, plain);
  if (!causation) return std::move(causation).error();
  fields.causation_id = causation.value();

  fields.ai_model.reset();
  if (actor_kind.value() == "ai") fields.ai_model = actor_model->value_or(std::string_view());
  fields.plain = plain;
  if (!payload) return "Conversion error from type Text at index: 9, " + payload.error();
  return std::nullopt;
}

// The log holds the user's unpublished work: only its owner may read it.
// SQLite gives the journal files the database file's mode, so narrowing the
// file before its first write covers them too; files from earlier runs are
// narrowed as well. A file of another owner (a read-only copy) is left as is.
void keep_to_owner(Connection& connection) {
  const char* file = sqlite3_db_filename(connection.get(), "main");
  if (file == nullptr || *file == '\0') return;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = std::string(file) + suffix;
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0 || status.st_uid != ::geteuid()) continue;
    if ((status.st_mode & 0077) != 0) (void)::chmod(name.c_str(), status.st_mode & 0700);
  }
}

ColumnError read_event_row(const Statement& row, EventRecord& record) {
  EventFields fields;
  auto error =
      read_row_fields(row, fields, [&](std::string_view text) -> Result<Unit, std::string> {
        auto value = parse_payload(text);
        if (!value) return Err(std::move(value).error());
        record.payload = std::move(value).value();
        return Unit{};
      });
  if (error) return error;
  record.id.assign(fields.id);
  record.work_id.assign(fields.work_id);
  record.context.assign(fields.context);
  record.type.assign(fields.type);
  record.schema_version = fields.schema_version;
  record.at.assign(fields.at);
  if (fields.causation_id) record.causation_id.emplace(*fields.causation_id);
  if (fields.ai_model) record.actor = Actor::ai(std::string(*fields.ai_model));
  return std::nullopt;
}

// How many rows `count_sql` counts; 0 when it cannot tell.
std::size_t counted_rows(Connection& connection, std::string_view count_sql,
                         std::initializer_list<std::string_view> params) {
  auto read = KeptRead::bind(connection, count_sql, params);
  if (!read) return 0;
  auto row = read->statement().step();
  if (!row || !row.value()) return 0;
  return static_cast<std::size_t>(std::max<std::int64_t>(read->statement().column_int64(0), 0));
}

// Writes every row of the read as a record's JSON object into one JSON array,
// the payloads from their stored text: all or nothing. The answer is sized
// once, from the rows `count_sql` counts and the first record's length, so
// that it is not copied and faulted in again each time it outgrows itself.
Result<Unit, StoreError> write_rows_json(EventStore& store, std::string_view sql,
                                         std::string_view count_sql,
                                         std::initializer_list<std::string_view> params,
                                         std::string& out) {
  return with_connection(store, [&](Connection& connection) -> Result<Unit, StoreError> {
    // Only a guess: another program may add rows before the read begins.
    const std::size_t expected = counted_rows(connection, count_sql, params);
    auto read = KeptRead::bind(connection, sql, params);
    if (!read) return Err(std::move(read).error());
    Statement& statement = read->statement();
    const std::size_t start = out.size();
    EventFields fields;
    out.push_back('[');
    for (std::size_t rows = 0;; ++rows) {
      if (rows == 1 && expected > 1) {
        out.reserve(out.size() + reserve_after_first(out.size() - start, expected - 1) + 1);
      }
      auto ready = statement.step();
      if (!ready) {
        out.resize(start);
        return Err(failed(std::move(ready).error()));
      }
      if (!ready.value()) break;
      // The payload is copied into the answer as it is stored and checked
      // there. A row with any fault is read again the way load_events reads
      // it, payload first, which names the same fault.
      std::string_view payload;
      ColumnError fault = read_row_fields(statement, fields, [&](std::string_view text) {
        payload = text;
        return Result<Unit, std::string>(Unit{});
      });
      if (!fault) {
        if (rows != 0) out.push_back(',');
        write_event_fields(fields, payload, out);
        out.pop_back();  // the record's closing brace, put back once settled
        auto settled = settle_payload_text(out, out.size() - payload.size());
        if (settled) {
          out.push_back('}');
          continue;
        }
        fault = std::move(settled).error();
      }
      std::string unused;
      if (auto named = read_row_fields(statement, fields, [&](std::string_view text) {
            return append_payload_text(text, unused);
          })) {
        fault = std::move(named);
      }
      out.resize(start);
      return Err(failed(std::move(*fault)));
    }
    out.push_back(']');
    return Unit{};
  });
}

}  // namespace

Result<std::int64_t, StoreError> read_user_version(Connection& connection) {
  auto statement = connection.prepare("PRAGMA user_version");
  if (!statement) return Err(failed(std::move(statement).error()));
  auto row = statement->step();
  if (!row) return Err(failed(std::move(row).error()));
  if (!row.value()) return std::int64_t{0};
  return statement->column_int64(0);
}

Result<EventStore, StoreError> migrate_store(Connection connection) {
  auto version = read_user_version(connection);
  if (!version) return Err(std::move(version).error());
  const std::int64_t v = version.value();
  if (v > kSchemaVersion) {
    return Err(failed("この版より新しいデータベース（user_version=" + std::to_string(v) + " > " +
                      std::to_string(kSchemaVersion) +
                      "）。新しい版のアプリで開いたファイルを古い版で開こうとしている"));
  }
  if (v < kSchemaVersion) {
    // 0 is a new or never-marked file. A negative version was not written by
    // this program; it is treated the same way, since every statement of the
    // batch is IF NOT EXISTS and the store needs the tables it creates.
    if (auto built = connection.execute_batch(std::string(kSchemaBatch)); !built) {
      return Err(failed(std::move(built).error()));
    }
    const std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (auto marked = connection.execute_batch(mark); !marked) {
      return Err(failed(std::move(marked).error()));
    }
  }
  return EventStore(std::move(connection));
}

Result<EventStore, StoreError> open_store(const std::filesystem::path& path) {
  return open_store(path, kBusyWait);
}

Result<EventStore, StoreError> open_store(const std::filesystem::path& path,
                                          std::chrono::milliseconds busy_wait) {
  const std::string& name = path.native();
  if (const auto nul = name.find('\0'); nul != std::string::npos) {
    return Err(failed("nul byte found in provided data at position: " + std::to_string(nul)));
  }
  if (!is_valid_utf8(name)) return Err(failed("Invalid path: " + debug_quoted(name)));

  // SQLite's own mutex is off: the store's lock serialises every use.
  auto connection = Connection::open(
      name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!connection) return Err(failed(std::move(connection).error()));
  keep_to_owner(connection.value());
  if (sqlite3_busy_timeout(connection->get(), static_cast<int>(busy_wait.count())) != SQLITE_OK) {
    return Err(failed(connection->last_message()));
  }
  // The mode SQLite reports back is not examined: a file that cannot use WAL
  // (read-only media, for instance) is still readable.
  if (auto wal = connection->execute_batch("PRAGMA journal_mode = WAL"); !wal) {
    return Err(failed(std::move(wal).error()));
  }
  return migrate_store(std::move(connection).value());
}

Result<Unit, StoreError> append_events(EventStore& store, const std::vector<EventRecord>& batch) {
  if (auto problems = validate_batch(batch); !problems.empty()) {
    return Err(StoreError::broken(std::move(problems)));
  }
  if (batch.empty()) return Unit{};
  return with_connection(store,
                         [&](Connection& connection) { return append_locked(connection, batch); });
}

Result<std::vector<EventRecord>, StoreError> load_events(EventStore& store,
                                                         std::string_view work_id) {
  return read_rows<EventRecord>(store, kLoadEventsSql, {work_id}, read_event_row);
}

Result<std::vector<EventRecord>, StoreError> load_context_events(EventStore& store,
                                                                 std::string_view work_id,
                                                                 std::string_view context) {
  return read_rows<EventRecord>(store, kLoadContextEventsSql, {work_id, context}, read_event_row);
}

Result<Unit, StoreError> load_events_json(EventStore& store, std::string_view work_id,
                                          std::string& out) {
  return write_rows_json(store, kLoadEventsSql, kCountEventsSql, {work_id}, out);
}

Result<Unit, StoreError> load_context_events_json(EventStore& store, std::string_view work_id,
                                                  std::string_view context, std::string& out) {
  return write_rows_json(store, kLoadContextEventsSql, kCountContextEventsSql, {work_id, context},
                         out);
}

Result<std::vector<std::string>, StoreError> list_work_ids(EventStore& store) {
  return read_rows<std::string>(
      store, kListWorkIdsSql, {},
      [](const Statement& row, std::string& work_id) { return read_column(row, 0, work_id); });
}

Result<EventRecord, std::string> row_to_event(Statement& row) {
  EventRecord record;
  if (auto error = read_event_row(row, record)) return Err(std::move(*error));
  return record;
}

}  // namespace quillmar::store
