#pragma once

// Raw SQLite access for looking at or tampering with a database behind the
// store's back.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/sqlite_handle.h"

namespace quillmar::store::testing {

// A plain connection of its own, as another program would open the file.
inline Connection raw_connection(const std::filesystem::path& path) {
  auto connection = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!connection) std::abort();
  sqlite3_busy_timeout(connection->get(), 5000);
  return std::move(connection).value();
}

// Runs `sql` and gives the first column of its first row as text ("" if none),
// or the error text prefixed with "error: ".
inline std::string query_text(Connection& connection, const std::string& sql) {
  auto statement = connection.prepare(sql);
  if (!statement) return "error: " + statement.error();
  auto row = statement->step();
  if (!row) return "error: " + row.error();
  if (!row.value()) return "";
  return std::string(statement->column_text(0));
}

inline std::string run(Connection& connection, const std::string& sql) {
  auto done = connection.execute_batch(sql);
  return done ? std::string() : "error: " + done.error();
}

}  // namespace quillmar::store::testing
