#pragma once

// The JSON form of EventRecord and Actor.
//
// Writing gives compact text (no white space) with the record's keys in field
// order; `causationId` is left out when absent. Texts escape only the double
// quote, the backslash and U+0000..U+001F; doubles are written in their
// shortest round-trip form, always with a fraction or an exponent ("100.0").
//
// Reading takes an already parsed nlohmann::json value (so objects are sorted
// by key and a repeated key kept its last value). Keys are visited in
// ascending order, unknown keys are skipped, the first failure ends the read
// and its text is returned unchanged; nothing partial is produced. No value is
// checked beyond its JSON type here: the store's append validates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/event_record.h"

namespace quillmar::store {

// An error text such as "missing field `payload`".
using ReadError = std::string;

// Appends the record's compact JSON object text to `out`. Never fails.
void write_event(const EventRecord& record, std::string& out);

// A record's fields as views, for writing a stored row without copying it
// into a record first.
struct EventFields {
  std::string_view id;
  std::string_view work_id;
  std::string_view context;
  std::string_view type;
  std::int64_t schema_version = 0;
  std::string_view at;
  std::optional<std::string_view> causation_id;
  std::optional<std::string_view> ai_model;  // absent for the user
  // Set by a reader that found every text above ASCII with nothing to
  // escape, so the writer need not look again.
  bool plain = false;
};

// Appends the record's JSON object text as write_event does, with
// `payload_json` (JSON text in the writer's form) as its payload.
void write_event_fields(const EventFields& fields, std::string_view payload_json, std::string& out);

// Appends {"kind":"user"} or {"kind":"ai","model":"..."} to `out`.
void write_actor(const Actor& actor, std::string& out);

// Appends a JSON array of write_event objects to `out`.
void write_event_list(const std::vector<EventRecord>& records, std::string& out);

// Appends any JSON value in the same compact form (sorted object keys, the
// same string escapes and number forms) to `out`.
void write_json_value(const nlohmann::json& value, std::string& out);

// Reads a JSON array whose elements are record objects or record arrays.
Result<std::vector<EventRecord>, ReadError> read_event_list(const nlohmann::json& value);

// Reads one record from a JSON object.
Result<EventRecord, ReadError> read_event_object(const nlohmann::json& object);

// Reads one record from a JSON array laid out in field order; causationId may
// be null, or missing when the array ends after `at`.
Result<EventRecord, ReadError> read_event_array(const nlohmann::json& array);

// Reads an actor from an object ({"kind":..., "model":...}) or an array
// (["user"] / ["ai", "<model>"]).
Result<Actor, ReadError> read_actor(const nlohmann::json& value);

}  // namespace quillmar::store
