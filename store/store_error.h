#pragma once

// The event store's error and its outward forms: the display text shown
// to people, the JSON object sent to the page, and a debug text.

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillmar::store {

struct StoreError {
  // Ids of the batch that are already stored.
  struct Duplicate {
    std::vector<std::string> ids;
    friend bool operator==(const Duplicate&, const Duplicate&) = default;
  };
  // Validation problems of the batch, one text each.
  struct Broken {
    std::vector<std::string> problems;
    friend bool operator==(const Broken&, const Broken&) = default;
  };
  // The database, the lock or the migration failed.
  struct Failed {
    std::string message;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<Duplicate, Broken, Failed> variant;

  static StoreError duplicate(std::vector<std::string> ids) {
    return StoreError{Duplicate{std::move(ids)}};
  }
  static StoreError broken(std::vector<std::string> problems) {
    return StoreError{Broken{std::move(problems)}};
  }
  static StoreError failed(std::string message) { return StoreError{Failed{std::move(message)}}; }

  friend bool operator==(const StoreError&, const StoreError&) = default;
};

// "既にある id のイベントを追記しようとした: a, b", "イベントの外枠が壊れている:\n  p1\n  p2",
// or the Failed message alone.
std::string display_text(const StoreError& error);

// {"ids":[...],"kind":"duplicate"}, {"kind":"broken","problems":[...]} or
// {"kind":"failed","message":"..."} (keys in ascending order).
nlohmann::json store_error_to_json(const StoreError& error);

// For diagnostics, e.g. Failed { message: "locked" }.
std::string debug_text(const StoreError& error);

// Streams the display text.
std::ostream& operator<<(std::ostream& out, const StoreError& error);

// GoogleTest's printer: the debug text.
void PrintTo(const StoreError& error, std::ostream* out);

}  // namespace quillmar::store
