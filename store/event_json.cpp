/*
 * Reads event records and actors out of parsed nlohmann JSON and writes them back as compact JSON
 * text. A record is read either from an object, keyed by name, or from an array of nine positions;
 * both feed read_field, which fills a PartialRecord one field at a time. finish then requires each
 * field except causationId and moves them into an EventRecord. Faults are returned as ReadError
 * text naming the first one met, so the order fields are visited in decides the message.
 * write_event turns a record into EventFields plus its payload text; write_event_fields first
 * tries a path that sizes the output once when no text needs escaping, and otherwise appends piece
 * by piece with escapes.
 */
#include "store/event_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "store/byte_scan.h"
#include "store/json_text.h"

namespace quillmar::store {

using nlohmann::json;
using namespace std::string_view_literals;

namespace {

// Positions in the array form, which is also the order of declaration.
enum Field : std::size_t {
  kId,
  kWorkId,
  kContext,
  kType,
  kSchemaVersion,
  kAt,
  kCausationId,
  kActor,
  kPayload,
  // The number of fields; it sizes kFieldKeys and bounds both read loops.
  kFieldCount
};

// Indexed by Field, so the keys must stay in the enum's order.
constexpr std::string_view kFieldKeys[kFieldCount] = {
    "id", "workId", "context", "type", "schemaVersion", "at", "causationId", "actor", "payload"};

// Builds the error text from describe_value's account of the value met and a description of what
// was wanted.
ReadError invalid_type(const json& met, std::string_view expected) {
  return "invalid type: " + describe_value(met) + ", expected " + std::string(expected);
}

ReadError missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

Result<std::string, ReadError> read_text(const json& value) {
  if (!value.is_string()) return Err(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// The unsigned branch comes first because nlohmann parses non-negative integers as unsigned. A
// value such as 9223372036854775808 does not fit in an i64 and is refused with the number itself;
// floats, strings and the rest are refused as the wrong type.
Result<std::int64_t, ReadError> read_i64(const json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return Err("invalid value: integer `" + std::to_string(number) + "`, expected i64");
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return Err(invalid_type(value, "i64"));
}

// JSON null gives an empty optional, which is different from the field being absent.
Result<std::optional<std::string>, ReadError> read_optional_text(const json& value) {
  if (value.is_null()) return std::optional<std::string>();
  auto text = read_text(value);
  if (!text) return Err(std::move(text).error());
  return std::optional<std::string>(std::move(text).value());
}

// A record under construction; each field remembers whether it was given.
struct PartialRecord {
  std::optional<std::string> id, work_id, context, type, at;
  std::optional<std::int64_t> schema_version;
  // The outer optional says whether causationId was given, the inner one whether it was null.
  std::optional<std::optional<std::string>> causation_id;
  std::optional<Actor> actor;
  std::optional<json> payload;
};

// Reads `value` into the field at `field`; fails when the field is already set.
std::optional<ReadError> read_field(Field field, const json& value, PartialRecord& record) {
  const auto set_text = [&](std::optional<std::string>& slot) -> std::optional<ReadError> {
    auto text = read_text(value);
    if (!text) return std::move(text).error();
    slot = std::move(text).value();
    return std::nullopt;
  };
  const auto already = [&](bool set) -> std::optional<ReadError> {
    if (set) return "duplicate field `" + std::string(kFieldKeys[field]) + "`";
    return std::nullopt;
  };
  switch (field) {
    case kId:
      if (auto e = already(record.id.has_value())) return e;
      return set_text(record.id);
    case kWorkId:
      if (auto e = already(record.work_id.has_value())) return e;
      return set_text(record.work_id);
    case kContext:
      if (auto e = already(record.context.has_value())) return e;
      return set_text(record.context);
    case kType:
      if (auto e = already(record.type.has_value())) return e;
      return set_text(record.type);
    case kAt:
      if (auto e = already(record.at.has_value())) return e;
      return set_text(record.at);
    case kSchemaVersion: {
      if (auto e = already(record.schema_version.has_value())) return e;
      auto number = read_i64(value);
      if (!number) return std::move(number).error();
      record.schema_version = number.value();
      return std::nullopt;
    }
    case kCausationId: {
      if (auto e = already(record.causation_id.has_value())) return e;
      auto text = read_optional_text(value);
      if (!text) return std::move(text).error();
      record.causation_id = std::move(text).value();
      return std::nullopt;
    }
    case kActor: {
      if (auto e = already(record.actor.has_value())) return e;
      auto actor = read_actor(value);
      if (!actor) return std::move(actor).error();
      record.actor = std::move(actor).value();
      return std::nullopt;
    }
    case kPayload:
      if (auto e = already(record.payload.has_value())) return e;
      // Any JSON value, null included, counts as a given payload and is kept as it is.
      record.payload = value;
      return std::nullopt;
    // Neither caller passes kFieldCount; it is listed only so the switch covers every enumerator.
    case kFieldCount:
      break;
  }
  return std::nullopt;
}

// A linear search over the nine keys; an unknown key gives nullopt.
std::optional<Field> field_for_key(std::string_view key) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (kFieldKeys[i] == key) return static_cast<Field>(i);
  }
  return std::nullopt;
}

// Checks the fields in declaration order; the first missing one fails.
Result<EventRecord, ReadError> finish(PartialRecord&& partial) {
  if (!partial.id) return Err(missing_field(kFieldKeys[kId]));
  if (!partial.work_id) return Err(missing_field(kFieldKeys[kWorkId]));
  if (!partial.context) return Err(missing_field(kFieldKeys[kContext]));
  if (!partial.type) return Err(missing_field(kFieldKeys[kType]));
  if (!partial.schema_version) return Err(missing_field(kFieldKeys[kSchemaVersion]));
  if (!partial.at) return Err(missing_field(kFieldKeys[kAt]));
  if (!partial.actor) return Err(missing_field(kFieldKeys[kActor]));
  if (!partial.payload) return Err(missing_field(kFieldKeys[kPayload]));
  EventRecord record;
  record.id = std::move(*partial.id);
  record.work_id = std::move(*partial.work_id);
  record.context = std::move(*partial.context);
  record.type = std::move(*partial.type);
  record.schema_version = *partial.schema_version;
  record.at = std::move(*partial.at);
  if (partial.causation_id) record.causation_id = std::move(*partial.causation_id);
  record.actor = std::move(*partial.actor);
  record.payload = std::move(*partial.payload);
  return record;
}

enum class ActorTag { kUser, kAi };

// The tag is compared exactly, so "User" or "AI" is an unknown variant.
Result<ActorTag, ReadError> read_tag(const json& tag) {
  if (!tag.is_string()) return Err(invalid_type(tag, "variant identifier"));
  const auto& text = tag.get_ref<const json::string_t&>();
  if (text == "user") return ActorTag::kUser;
  if (text == "ai") return ActorTag::kAi;
  return Err("unknown variant `" + text + "`, expected `user` or `ai`");
}

// Only kind and, for an AI actor, model are read; other keys are ignored, including a model on a
// user actor.
Result<Actor, ReadError> read_actor_object(const json::object_t& object) {
  const auto kind = object.find("kind");
  if (kind == object.end()) return Err(missing_field("kind"));
  auto tag = read_tag(kind->second);
  if (!tag) return Err(std::move(tag).error());
  if (tag.value() == ActorTag::kUser) return Actor::user();
  const auto model = object.find("model");
  if (model == object.end()) return Err(missing_field("model"));
  auto text = read_text(model->second);
  if (!text) return Err(std::move(text).error());
  return Actor::ai(std::move(text).value());
}

// The array form is [tag] for a user and [tag, model] for an AI. For example ["user","x"] fails
// with invalid length 1, and ["ai","m","n"] reads the model and then fails with invalid length 2.
Result<Actor, ReadError> read_actor_array(const json::array_t& array) {
  if (array.empty()) return Err(missing_field("kind"));
  auto tag = read_tag(array.front());
  if (!tag) return Err(std::move(tag).error());
  // Counts the elements after the tag.
  const std::size_t rest = array.size() - 1;
  if (tag.value() == ActorTag::kUser) {
    if (rest != 0) {
      return Err("invalid length " + std::to_string(rest) + ", expected 0 elements in sequence");
    }
    return Actor::user();
  }
  if (rest == 0)
    return Err(ReadError("invalid length 0, expected struct variant Actor::Ai with 1 element"));
  auto text = read_text(array[1]);
  if (!text) return Err(std::move(text).error());
  if (rest > 1) {
    return Err("invalid length " + std::to_string(rest) + ", expected 1 element in sequence");
  }
  return Actor::ai(std::move(text).value());
}

}  // namespace

namespace {

// Whether `text` goes into a JSON string as it is.
bool needs_no_escape(std::string_view text) {
  // Tests eight bytes at a time, then the tail one byte at a time. Bytes of 0x80 and above pass,
  // so UTF-8 text is written unescaped.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = load_word(text, i);
    if (any_byte_below(word, 0x20) || any_byte_is(word, '"') || any_byte_is(word, '\\')) {
      return false;
    }
  }
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == '"' || c == '\\') return false;
  }
  return true;
}

// Ids, times and names rarely need escaping: those are written as they are.
void append_string(std::string_view text, std::string& out) {
  if (!needs_no_escape(text)) return append_json_string(text, out);
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

// With a model, writes the AI form and escapes the model as needed; without one, writes the user
// form.
void write_actor_model(const std::optional<std::string_view>& ai_model, std::string& out) {
  if (ai_model) {
    out += R"({"kind":"ai","model":)"sv;
    append_string(*ai_model, out);
    out.push_back('}');
  } else {
    out += R"({"kind":"user"})"sv;
  }
}

}  // namespace

void write_actor(const Actor& actor, std::string& out) {
  const auto* ai = actor.as_ai();
  write_actor_model(ai != nullptr ? std::optional<std::string_view>(ai->model) : std::nullopt, out);
}

namespace {

// Copies `text` to `to` and returns the end of the copy. With a constant
// text, once inlined, the copy is a few moves rather than a call. An empty
// view may have no data at all (an AI model read from NULL), which memcpy
// must not be given.
char* put(char* to, std::string_view text) {
  if (text.empty()) return to;
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// Writes a record whose texts need no escapes, as write_event_fields does,
// sizing the answer once for the whole record: loads write thousands.
bool write_plain_event_fields(const EventFields& fields, std::string_view payload_json,
                              std::string& out) {
  // Absent optionals become empty views, which pass the check and add no bytes.
  const std::string_view causation = fields.causation_id.value_or(std::string_view());
  const std::string_view model = fields.ai_model.value_or(std::string_view());
  if (!fields.plain) {
    for (std::string_view text :
         {fields.id, fields.work_id, fields.context, fields.type, fields.at, causation, model}) {
      if (!needs_no_escape(text)) return false;
    }
  }
  // 24 bytes hold any int64 in decimal; the longest, -9223372036854775808, is 20.
  char version[24];
  const auto printed = std::to_chars(std::begin(version), std::end(version), fields.schema_version);
  const std::string_view version_text(version, static_cast<std::size_t>(printed.ptr - version));

  // Each constant also carries the quote that closes the text before it. kVersion ends without a
  // quote because a number follows, and kAt has no leading quote because a number precedes it.
  constexpr std::string_view kId = R"({"id":")";
  constexpr std::string_view kWorkId = R"(","workId":")";
  constexpr std::string_view kContext = R"(","context":")";
  constexpr std::string_view kType = R"(","type":")";
  constexpr std::string_view kVersion = R"(","schemaVersion":)";
  constexpr std::string_view kAt = R"(,"at":")";
  constexpr std::string_view kCausation = R"(","causationId":")";
  constexpr std::string_view kAi = R"(","actor":{"kind":"ai","model":")";
  // Left open after user: kPayload's leading quote closes either "user" or the model string.
  constexpr std::string_view kUser = R"(","actor":{"kind":"user)";
  constexpr std::string_view kPayload = R"("},"payload":)";
  // The exact length of every piece put below, plus one for the final brace; for id "e1" the first
  // two pieces take 7 + 2 bytes.
  const std::size_t size = kId.size() + fields.id.size() + kWorkId.size() + fields.work_id.size() +
                           kContext.size() + fields.context.size() + kType.size() +
                           fields.type.size() + kVersion.size() + version_text.size() + kAt.size() +
                           fields.at.size() +
                           (fields.causation_id ? kCausation.size() + causation.size() : 0) +
                           (fields.ai_model ? kAi.size() + model.size() : kUser.size()) +
                           kPayload.size() + payload_json.size() + 1;
  const std::size_t at = out.size();
  // One resize for the whole record. The pointer writes below must fill exactly `size` bytes, or
  // bytes are left over or written past the end.
  out.resize(at + size);
  char* next = out.data() + at;
  next = put(next, kId);
  next = put(next, fields.id);
  next = put(next, kWorkId);
  next = put(next, fields.work_id);
  next = put(next, kContext);
  next = put(next, fields.context);
  next = put(next, kType);
  next = put(next, fields.type);
  next = put(next, kVersion);
  next = put(next, version_text);
  next = put(next, kAt);
  next = put(next, fields.at);
  if (fields.causation_id) {
    next = put(next, kCausation);
    next = put(next, causation);
  }
  if (fields.ai_model) {
    next = put(next, kAi);
    next = put(next, model);
  } else {
    next = put(next, kUser);
  }
  next = put(next, kPayload);
  next = put(next, payload_json);
  *next = '}';
  return true;
}

}  // namespace

// The escaping path writes the same keys in the same order as the sized path, appending each piece
// with its escapes.
void write_event_fields(const EventFields& fields, std::string_view payload_json,
                        std::string& out) {
  if (write_plain_event_fields(fields, payload_json, out)) return;
  out += R"({"id":)"sv;
  append_string(fields.id, out);
  out += R"(,"workId":)"sv;
  append_string(fields.work_id, out);
  out += R"(,"context":)"sv;
  append_string(fields.context, out);
  out += R"(,"type":)"sv;
  append_string(fields.type, out);
  out += R"(,"schemaVersion":)"sv;
  out += std::to_string(fields.schema_version);
  out += R"(,"at":)"sv;
  append_string(fields.at, out);
  if (fields.causation_id) {
    out += R"(,"causationId":)"sv;
    append_string(*fields.causation_id, out);
  }
  out += R"(,"actor":)"sv;
  write_actor_model(fields.ai_model, out);
  out += R"(,"payload":)"sv;
  // The payload is appended as given, so it must already be JSON text.
  out.append(payload_json);
  out.push_back('}');
}

// The payload is turned into text first, because EventFields carries it separately from the
// record's views.
void write_event(const EventRecord& record, std::string& out) {
  std::string payload;
  append_json_value(record.payload, payload);
  const auto* ai = record.actor.as_ai();
  write_event_fields(
      EventFields{record.id, record.work_id, record.context, record.type, record.schema_version,
                  record.at,
                  record.causation_id ? std::optional<std::string_view>(*record.causation_id)
                                      : std::nullopt,
                  ai != nullptr ? std::optional<std::string_view>(ai->model) : std::nullopt},
      payload, out);
}

// Records are comma-separated inside brackets; an empty list writes "[]".
void write_event_list(const std::vector<EventRecord>& records, std::string& out) {
  out.push_back('[');
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != 0) out.push_back(',');
    write_event(records[i], out);
  }
  out.push_back(']');
}

void write_json_value(const json& value, std::string& out) { append_json_value(value, out); }

// An actor is read from an object or an array; any other JSON kind is refused.
Result<Actor, ReadError> read_actor(const json& value) {
  if (value.is_object()) return read_actor_object(value.get_ref<const json::object_t&>());
  if (value.is_array()) return read_actor_array(value.get_ref<const json::array_t&>());
  return Err(invalid_type(value, "internally tagged enum Actor"));
}

// Keys outside the nine are skipped. Because the keys come in ascending order, an object with a
// bad "actor" and a bad "at" reports the actor.
Result<EventRecord, ReadError> read_event_object(const json& object) {
  if (!object.is_object()) return Err(invalid_type(object, "struct EventRecord"));
  PartialRecord partial;
  // std::map visits the keys in ascending order, which decides which of
  // several faults is named.
  for (const auto& [key, value] : object.get_ref<const json::object_t&>()) {
    const auto field = field_for_key(key);
    if (!field) continue;
    if (auto error = read_field(*field, value, partial)) return Err(std::move(*error));
  }
  return finish(std::move(partial));
}

// Elements are read by position in Field order through the same read_field as the object form.
Result<EventRecord, ReadError> read_event_array(const json& array) {
  if (!array.is_array()) return Err(invalid_type(array, "struct EventRecord"));
  const auto& elements = array.get_ref<const json::array_t&>();
  PartialRecord partial;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const auto field = static_cast<Field>(i);
    if (i >= elements.size()) {
      // Only causationId may be left off the end.
      if (field == kCausationId) continue;
      return Err("invalid length " + std::to_string(i) +
                 ", expected struct EventRecord with 9 elements");
    }
    if (auto error = read_field(field, elements[i], partial)) return Err(std::move(*error));
  }
  // Extra elements are refused only after all nine have been read, so a bad field among the first
  // nine is reported first.
  if (elements.size() > kFieldCount) {
    return Err("invalid length " + std::to_string(elements.size()) +
               ", expected fewer elements in array");
  }
  return finish(std::move(partial));
}

// Reading stops at the first bad element, and its error is returned without any of the records
// read before it.
Result<std::vector<EventRecord>, ReadError> read_event_list(const json& value) {
  if (!value.is_array()) return Err(invalid_type(value, "a sequence"));
  std::vector<EventRecord> records;
  records.reserve(value.size());
  for (const auto& element : value.get_ref<const json::array_t&>()) {
    Result<EventRecord, ReadError> record =
        element.is_object() ? read_event_object(element)
        : element.is_array()
            ? read_event_array(element)
            : Result<EventRecord, ReadError>(Err(invalid_type(element, "struct EventRecord")));
    if (!record) return Err(std::move(record).error());
    records.push_back(std::move(record).value());
  }
  return records;
}

}  // namespace quillmar::store
