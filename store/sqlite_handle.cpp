/*
 * Implements the RAII wrappers over the SQLite C API, and turns each failure into SQLite's message
 * text, from sqlite3_errmsg or, when there is no handle, sqlite3_errstr. Connection::open and
 * prepare wrap the raw handle before looking at the result code, so a half-made handle is still
 * released. Statements from prepare belong to the caller; those from cached belong to the
 * connection's cached_ list and are reset, with bindings cleared, on each reuse. Column texts come
 * back as views into SQLite's own buffers, so they last only as long as the row.
 */
#include "store/sqlite_handle.h"

#include <sqlite3.h>

namespace quillmar::store {

// The unique_ptr deleter; unique_ptr calls it only for a non-null handle.
void Connection::Close::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

void Statement::Finalize::operator()(sqlite3_stmt* handle) const { sqlite3_finalize(handle); }

Connection::Connection(sqlite3* handle) : handle_(handle) {}
Connection::~Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

Result<Connection, SqliteMessage> Connection::open(const std::string& filename, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(filename.c_str(), &raw, flags, nullptr);
  // The handle is owned from here on, even when the open failed.
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    // SQLite could not even allocate a handle, so there is no connection to ask and the message
    // comes from the result code alone.
    if (raw == nullptr) return Err(SqliteMessage(sqlite3_errstr(rc)));
    return Err(connection.last_message());
  }
  // Reached only on success, so every later message and code carries SQLite's extended detail.
  sqlite3_extended_result_codes(raw, 1);
  return connection;
}

Result<Unit, SqliteMessage> Connection::execute_batch(const std::string& sql) {
  char* message = nullptr;
  // On failure sqlite3_exec may hand back its own allocated message, which is copied and then
  // released with sqlite3_free.
  const int rc = sqlite3_exec(get(), sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return Unit{};
  SqliteMessage text = message != nullptr ? SqliteMessage(message) : last_message();
  sqlite3_free(message);
  return Err(std::move(text));
}

Result<Statement, SqliteMessage> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // The explicit byte length lets a view that is not NUL-terminated be prepared; with a null tail
  // pointer only the first statement in `sql` is prepared.
  const int rc = sqlite3_prepare_v2(get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  // Wrapped before the code is checked, so whatever SQLite returned is finalized whichever way
  // this returns.
  Statement statement(raw);
  if (rc != SQLITE_OK) return Err(last_message());
  return statement;
}

Result<Statement*, SqliteMessage> Connection::cached(std::string_view sql) {
  // A linear search by exact text: two spellings of the same SQL become two cached statements.
  for (auto& [text, statement] : cached_) {
    if (text != sql) continue;
    // Resetting and clearing the bindings makes a reused statement look freshly prepared to its
    // caller.
    sqlite3_reset(statement->get());
    sqlite3_clear_bindings(statement->get());
    return statement.get();
  }
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(get(), sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  // Wrapped before the check for the same reason as in prepare.
  auto statement = std::make_unique<Statement>(raw);
  if (rc != SQLITE_OK) return Err(last_message());
  // Each Statement lives behind a unique_ptr, so the pointer returned here stays valid when
  // cached_ grows.
  return cached_.emplace_back(std::string(sql), std::move(statement)).second.get();
}

// sqlite3_get_autocommit returns 0 between BEGIN and COMMIT or ROLLBACK.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(get()) == 0; }

SqliteMessage Connection::last_message() const { return sqlite3_errmsg(get()); }

std::string_view column_type_name(ColumnType type) {
  switch (type) {
    case ColumnType::kInteger:
      return "Integer";
    case ColumnType::kReal:
      return "Real";
    case ColumnType::kText:
      return "Text";
    case ColumnType::kBlob:
      return "Blob";
    case ColumnType::kNull:
      return "Null";
  }
  // Reached only for a value outside the enumerators.
  return "Null";
}

Statement::Statement(sqlite3_stmt* handle) : handle_(handle) {}

// A statement has no message of its own; it is its connection's most recent one.
SqliteMessage Statement::message() const { return sqlite3_errmsg(sqlite3_db_handle(get())); }

Result<Unit, SqliteMessage> Statement::bind_text(int index, std::string_view text) {
  // A non-null pointer even for an empty view, so "" binds as text, not NULL.
  const char* data = text.data() != nullptr ? text.data() : "";
  // The 64-bit length lets the text hold NUL bytes; SQLITE_STATIC is why bound texts are not
  // copied.
  if (sqlite3_bind_text64(get(), index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) !=
      SQLITE_OK) {
    return Err(message());
  }
  return Unit{};
}

Result<Unit, SqliteMessage> Statement::bind_int64(int index, std::int64_t value) {
  if (sqlite3_bind_int64(get(), index, value) != SQLITE_OK) return Err(message());
  return Unit{};
}

Result<Unit, SqliteMessage> Statement::bind_null(int index) {
  if (sqlite3_bind_null(get(), index) != SQLITE_OK) return Err(message());
  return Unit{};
}

// Every other code, SQLITE_BUSY and constraint failures included, becomes an error carrying the
// connection's message.
Result<bool, SqliteMessage> Statement::step() {
  const int rc = sqlite3_step(get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Err(message());
}

// Unlike cached, this leaves the bindings in place.
void Statement::reset() { sqlite3_reset(get()); }

namespace {

// SQLITE_NULL and any unknown code both fall to kNull.
ColumnType column_type_of(int code) {
  switch (code) {
    case SQLITE_INTEGER:
      return ColumnType::kInteger;
    case SQLITE_FLOAT:
      return ColumnType::kReal;
    case SQLITE_TEXT:
      return ColumnType::kText;
    case SQLITE_BLOB:
      return ColumnType::kBlob;
    default:
      return ColumnType::kNull;
  }
}

// The text of a column's value, whose length in bytes is asked after the
// text: in that order no conversion comes between the two.
std::string_view text_view(const unsigned char* text, int size) {
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

}  // namespace

ColumnType Column::type() const { return column_type_of(sqlite3_value_type(value_)); }

std::int64_t Column::int64() const { return sqlite3_value_int64(value_); }

std::string_view Column::text() const {
  const auto* text = sqlite3_value_text(value_);
  // A NULL value gives an empty view, as "" does; type() tells the two apart.
  if (text == nullptr) return {};
  return text_view(text, sqlite3_value_bytes(value_));
}

Column Statement::column(int index) const { return Column(sqlite3_column_value(get(), index)); }

ColumnType Statement::column_type(int index) const {
  return column_type_of(sqlite3_column_type(get(), index));
}

std::int64_t Statement::column_int64(int index) const { return sqlite3_column_int64(get(), index); }

std::string_view Statement::column_text(int index) const {
  const auto* text = sqlite3_column_text(get(), index);
  // As in Column::text, NULL and "" both read as an empty view.
  if (text == nullptr) return {};
  return text_view(text, sqlite3_column_bytes(get(), index));
}

std::string_view Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(get(), index);
  // An empty view when SQLite gives no name.
  return name != nullptr ? std::string_view(name) : std::string_view();
}

}  // namespace quillmar::store
