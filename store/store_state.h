#pragma once

// What an EventStore holds, and the one way operations reach its connection.

#include <exception>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "store/event_store.h"

namespace quillmar::store {

inline constexpr const char* kPoisonedLockMessage = "poisoned lock: another task failed inside";

struct EventStore::State {
  explicit State(Connection c) : connection(std::move(c)) {}

  std::mutex mutex;
  // Set when an operation died abnormally while holding the mutex: the
  // connection may then be in a state no operation expects, so none runs.
  bool poisoned = false;
  Connection connection;
};

// Runs `body(Connection&)`, which returns a Result<T, StoreError>, while
// holding the store's lock. A poisoned lock fails at once. An exception
// escaping `body` is an abnormal end: a transaction it left open is rolled
// back (so other programs are not kept waiting on its locks), the lock is
// poisoned, and the exception comes back as Failed with its text, so no
// exception leaves the store.
template <class Body>
auto with_connection(EventStore& store, Body&& body) -> std::invoke_result_t<Body&, Connection&> {
  auto& state = store.state();
  std::lock_guard lock(state.mutex);
  if (state.poisoned) return Err(StoreError::failed(kPoisonedLockMessage));
  const auto die = [&state](std::string message) {
    state.poisoned = true;
    if (state.connection.in_transaction()) (void)state.connection.execute_batch("ROLLBACK");
    return StoreError::failed(std::move(message));
  };
  try {
    return body(state.connection);
  } catch (const std::exception& fault) {
    return Err(die(fault.what()));
  } catch (...) {
    return Err(die("unexpected failure"));
  }
}

}  // namespace quillmar::store
