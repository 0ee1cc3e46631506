#pragma once

// A thin RAII layer over the SQLite 3 C API: a connection that closes itself
// and a prepared statement that finalizes itself. Failures come back as
// SQLite's own message text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace quillmar::store {

using SqliteMessage = std::string;

class Statement;

class Connection {
 public:
  // Opens `filename` (UTF-8, no NUL) with sqlite3_open_v2 `flags`, with
  // extended result codes on.
  static Result<Connection, SqliteMessage> open(const std::string& filename, int flags);

  // Wraps a raw handle (takes ownership); mostly for tests.
  explicit Connection(sqlite3* handle);
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;

  sqlite3* get() const { return handle_.get(); }
  explicit operator bool() const { return handle_ != nullptr; }

  // Runs one or more statements in one call, discarding any rows.
  Result<Unit, SqliteMessage> execute_batch(const std::string& sql);

  Result<Statement, SqliteMessage> prepare(std::string_view sql);

  // The connection's own statement for `sql`, prepared on first use and kept
  // for the connection's life (SQLite prepares it again by itself when the
  // schema changes). It comes reset and with no bindings; one use at a time.
  Result<Statement*, SqliteMessage> cached(std::string_view sql);

  // Whether a transaction is open (the connection is not in autocommit).
  bool in_transaction() const;

  // SQLite's message for the connection's most recent failure.
  SqliteMessage last_message() const;

 private:
  struct Close {
    void operator()(sqlite3* handle) const;
  };
  std::unique_ptr<sqlite3, Close> handle_;
  // Declared after the handle, so the statements are finalized before it closes.
  std::vector<std::pair<std::string, std::unique_ptr<Statement>>> cached_;
};

enum class ColumnType { kInteger, kReal, kText, kBlob, kNull };

// The name SQLite's documentation uses for the storage class ("Text", "Null"...).
std::string_view column_type_name(ColumnType type);

// One column of a statement's ready row. Asking its type, then its text,
// costs one call into SQLite's statement rather than one per question; loads
// ask that of every column of every row. Valid while the row is, as the
// statement's own column texts are.
//
// Only for a connection that one thread uses at a time (the store's: opened
// without SQLite's mutex, used under the store's lock). The statement's own
// column_* calls below take the connection's mutex and suit any connection.
class Column {
 public:
  explicit Column(sqlite3_value* value) : value_(value) {}
  ColumnType type() const;
  std::int64_t int64() const;
  // The column's bytes as text; valid until the next step, reset or type change.
  std::string_view text() const;

 private:
  // SQLite hands the row's values out unguarded by the connection's mutex.
  // Connections here are opened without one and used under the store's lock,
  // so the value is never touched from two threads at once.
  sqlite3_value* value_;
};

class Statement {
 public:
  explicit Statement(sqlite3_stmt* handle);

  // Parameters are numbered from 1. Bound texts are not copied: they must stay
  // alive until the statement is stepped to its end, reset or destroyed.
  Result<Unit, SqliteMessage> bind_text(int index, std::string_view text);
  Result<Unit, SqliteMessage> bind_int64(int index, std::int64_t value);
  Result<Unit, SqliteMessage> bind_null(int index);

  // True when a row is ready, false when the statement has finished.
  Result<bool, SqliteMessage> step();

  // Makes the statement ready to run again, keeping its bindings.
  void reset();

  // Columns are numbered from 0 and valid while a row is ready.
  Column column(int index) const;
  ColumnType column_type(int index) const;
  std::int64_t column_int64(int index) const;
  // The column's bytes as text; valid until the next step, reset or type change.
  std::string_view column_text(int index) const;
  std::string_view column_name(int index) const;

  sqlite3_stmt* get() const { return handle_.get(); }

 private:
  SqliteMessage message() const;
  struct Finalize {
    void operator()(sqlite3_stmt* handle) const;
  };
  std::unique_ptr<sqlite3_stmt, Finalize> handle_;
};

}  // namespace quillmar::store
