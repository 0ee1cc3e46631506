#pragma once

// One recorded decision of the provenance log, and who made it.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillmar::store {

// Who caused an event: the user, or an AI model by name.
// JSON: {"kind":"user"} or {"kind":"ai","model":"<model>"}.
struct Actor {
  struct User {
    friend bool operator==(const User&, const User&) = default;
  };
  struct Ai {
    std::string model;
    friend bool operator==(const Ai&, const Ai&) = default;
  };

  std::variant<User, Ai> variant;

  static Actor user() { return Actor{User{}}; }
  static Actor ai(std::string model) { return Actor{Ai{std::move(model)}}; }

  // The AI variant, or nullptr for the user.
  const Ai* as_ai() const { return std::get_if<Ai>(&variant); }
  bool is_user() const { return std::holds_alternative<User>(variant); }

  friend bool operator==(const Actor&, const Actor&) = default;
};

// One event of a work's log. The fields are in the order their JSON keys are
// written (id, workId, context, type, schemaVersion, at, causationId, actor,
// payload) and in which the array form lists them.
//
// The record itself puts no limits on its values; the store's append checks
// them (non-blank texts, schemaVersion of 1 or more).
struct EventRecord {
  std::string id;
  std::string work_id;
  std::string context;  // kebab-case word, e.g. "lettering"
  std::string type;     // snake_case word, e.g. "letter_placed"
  std::int64_t schema_version = 0;
  std::string at;  // ISO 8601 UTC text; never parsed here
  std::optional<std::string> causation_id;
  Actor actor;
  // Any JSON value, null included. Objects keep their keys sorted by UTF-8
  // bytes, so a payload never preserves the key order it was written with.
  nlohmann::json payload;

  friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

}  // namespace quillmar::store
