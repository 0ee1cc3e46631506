/*
 * Checks the JSON form of records and actors in both directions: writers are compared byte for
 * byte with expected text, and readers are given parsed nlohmann values and must produce the same
 * record or the exact error text. Round-trip tests write, parse, read and write again to show that
 * nothing changes. sample_record fills every optional part, and record_object is the smallest
 * object that reads; cases change one key at a time on it. No test shares state with another.
 */
#include "store/event_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quillmar::store {
namespace {

using nlohmann::json;

// Sets the causation id and an AI actor, so the writer must emit both optional parts; the payload
// names "y" before "x" so that sorted output can be seen.
EventRecord sample_record() {
  EventRecord record;
  record.id = "0190a1b2-0000-7000-8000-000000000001";
  record.work_id = "w1";
  record.context = "lettering";
  record.type = "letter_placed";
  record.schema_version = 1;
  record.at = "2026-01-02T03:04:05.678Z";
  record.causation_id = "c1";
  record.actor = Actor::ai("gpt-x");
  record.payload = json::parse(R"({"page":2,"to":{"y":0.5,"x":0.25}})");
  return record;
}

// The writers append, so each helper starts from an empty string and the comparison covers exactly
// one call's output.
std::string written(const EventRecord& record) {
  std::string out;
  write_event(record, out);
  return out;
}

std::string written_value(const json& value) {
  std::string out;
  write_json_value(value, out);
  return out;
}

// The record object as the page would send it, with one key replaced or
// removed, to look at one field's reading at a time.
json record_object() {
  // Has no causationId key, so it also serves as the base for cases that must read with that key
  // absent.
  return json::parse(R"({"id":"e1","workId":"w1","context":"check","type":"issue_accepted",
    "schemaVersion":1,"at":"2026-01-01T00:00:00.000Z","actor":{"kind":"user"},"payload":null})");
}

// The payload comes out as x then y even though the source named y first, because objects are
// written sorted by key.
TEST(WriteEvent, WritesKeysInFieldOrderWithoutWhiteSpace) {
  EXPECT_EQ(written(sample_record()),
            R"({"id":"0190a1b2-0000-7000-8000-000000000001","workId":"w1","context":"lettering",)"
            R"("type":"letter_placed","schemaVersion":1,"at":"2026-01-02T03:04:05.678Z",)"
            R"("causationId":"c1","actor":{"kind":"ai","model":"gpt-x"},)"
            R"("payload":{"page":2,"to":{"x":0.25,"y":0.5}}})");
}

// The writer does not validate: a schemaVersion of -3 is written as it stands, and a reset
// causation id drops the key.
TEST(WriteEvent, LeavesOutAbsentCausationAndWritesNegativeVersion) {
  EventRecord record = sample_record();
  record.causation_id.reset();
  record.schema_version = -3;
  record.actor = Actor::user();
  record.payload = nullptr;
  EXPECT_EQ(written(record),
            R"({"id":"0190a1b2-0000-7000-8000-000000000001","workId":"w1","context":"lettering",)"
            R"("type":"letter_placed","schemaVersion":-3,"at":"2026-01-02T03:04:05.678Z",)"
            R"("actor":{"kind":"user"},"payload":null})");
}

// An engaged optional holding "" is present, so the key is written with an empty string.
TEST(WriteEvent, EmptyCausationIsStillPresent) {
  EventRecord record = sample_record();
  record.causation_id = "";
  EXPECT_NE(written(record).find(R"("causationId":"",)"), std::string::npos);
}

// An empty list gives "[]"; records are joined by a bare comma with no white space.
TEST(WriteEvent, ListIsAnArrayOfRecordObjects) {
  std::string out;
  write_event_list({}, out);
  EXPECT_EQ(out, "[]");
  out.clear();
  write_event_list({sample_record(), sample_record()}, out);
  const std::string one = written(sample_record());
  EXPECT_EQ(out, "[" + one + "," + one + "]");
}

TEST(WriteJson, EscapesOnlyQuoteBackslashAndControlCharacters) {
  struct Case {
    std::string text;
    std::string json_text;
  };
  const std::vector<Case> cases = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x1f\x1b", R"("\u0001\u001f\u001b")"},
      {"\x7f/", "\"\x7f/\""},
      {"漫画　ネーム", "\"漫画　ネーム\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_value(c.text), c.json_text) << c.json_text;
    // Also confirms that each expected text parses back to the original string, so the escapes
    // lose nothing.
    EXPECT_EQ(json::parse(c.json_text), json(c.text)) << c.json_text;
  }
}

// Integers that fit uint64 or int64 stay integers. "1e2" parses as a double, so it is written
// "100.0". The output switches to exponent form between 1e15 and 1e16 going up, and between
// 0.00001 and 0.000001 going down.
TEST(WriteJson, WritesNumbersByTheValueModel) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"0", "0"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-1", "-1"},
      // Integers outside both ranges become doubles.
      {"18446744073709551616", "1.8446744073709552e19"},
      {"-9223372036854775809", "-9.223372036854776e18"},
      {"100.0", "100.0"},
      {"1e2", "100.0"},
      {"1.5", "1.5"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"1e15", "1000000000000000.0"},
      {"1e16", "1e16"},
      {"0.0001", "0.0001"},
      {"0.00001", "0.00001"},
      {"0.000001", "1e-6"},
      {"1.5e-7", "1.5e-7"},
      {"1.7976931348623157e308", "1.7976931348623157e308"},
      {"5e-324", "5e-324"},
      {"123456.789", "123456.789"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_value(json::parse(c.input)), c.output) << c.input;
  }
}

// Random bit patterns cover subnormals and extreme exponents; the fixed seed makes a failure
// repeatable. Infinities and NaN are skipped because JSON has no form for them.
TEST(WriteJson, DoublesReadBackToTheSameValue) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    const auto raw = bits(random);
    double value = 0;
    std::memcpy(&value, &raw, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = written_value(value);
    const json back = json::parse(text);
    // The value must come back as a float even when it is integral, which depends on the writer
    // always adding a fraction or an exponent.
    ASSERT_TRUE(back.is_number_float()) << text;
    ASSERT_EQ(back.get<double>(), value) << text;
  }
}

// Sorting compares bytes: "B" (0x42) sorts before "a" (0x61), "a" before "ab", and "é" (lead byte
// 0xC3) after "z" (0x7A).
TEST(WriteJson, ObjectsComeOutSortedByKeyBytesArraysKeepTheirOrder) {
  EXPECT_EQ(written_value(json::parse(R"({"b":1,"a":{"d":2,"c":3}})")),
            R"({"a":{"c":3,"d":2},"b":1})");
  EXPECT_EQ(written_value(json::parse(R"(["b","a"])")), R"(["b","a"])");
  // A prefix sorts first; bytes, not code points or case, decide.
  EXPECT_EQ(written_value(json::parse(R"({"é":1,"z":2,"ab":3,"a":4,"B":5})")),
            R"({"B":5,"a":4,"ab":3,"z":2,"é":1})");
  // The last of a repeated key wins.
  EXPECT_EQ(written_value(json::parse(R"({"k":1,"k":2})")), R"({"k":2})");
}

// Level i wraps the previous value: even levels in an array, odd levels under key "k" in an
// object. Level 0 is therefore the innermost array.
TEST(WriteJson, WritesAnyDepthWithoutRecursing) {
  // Deep enough to overflow the stack of a recursive writer.
  constexpr std::size_t kDepth = 200'000;
  json value = "x";
  for (std::size_t i = 0; i < kDepth; ++i) {
    json outer = i % 2 == 0 ? json::array() : json::object();
    if (outer.is_array()) {
      outer.push_back(std::move(value));
    } else {
      outer["k"] = std::move(value);
    }
    value = std::move(outer);
  }
  std::string expected;
  // Openers are written from the outermost level down; with kDepth = 200000 that level, i =
  // 199999, is odd and so an object.
  for (std::size_t i = kDepth; i-- > 0;) expected += i % 2 == 0 ? "[" : "{\"k\":";
  expected += "\"x\"";
  // Closers run innermost first, starting with level 0's "]".
  for (std::size_t i = 0; i < kDepth; ++i) expected += i % 2 == 0 ? "]" : "}";
  EXPECT_EQ(written_value(value), expected);
}

// The second record adds an absent causation, a user actor and a payload mixing every JSON type.
// Writing the records that were read back must give byte-identical text.
TEST(ReadEvent, WrittenRecordsReadBackUnchanged) {
  std::vector<EventRecord> records = {sample_record(), sample_record()};
  records[1].causation_id.reset();
  records[1].actor = Actor::user();
  records[1].payload = json::parse(R"([1,-2,3.5,"x",null,true,{"b":[],"a":{}}])");
  std::string text;
  write_event_list(records, text);
  auto read = read_event_list(json::parse(text));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), records);
  std::string again;
  write_event_list(read.value(), again);
  EXPECT_EQ(again, text);
}

// A null causationId reads as absent, and the unknown "note" key is skipped, so the rewritten text
// contains neither.
TEST(ReadEvent, NullCausationIsAbsentAndUnknownKeysAreIgnored) {
  json object = record_object();
  object["causationId"] = nullptr;
  object["note"] = json::parse(R"({"anything":[1,2]})");
  auto record = read_event_object(object);
  ASSERT_TRUE(record.ok()) << record.error();
  EXPECT_FALSE(record->causation_id.has_value());
  EXPECT_TRUE(record->payload.is_null());
  EXPECT_EQ(written(record.value()),
            R"({"id":"e1","workId":"w1","context":"check","type":"issue_accepted",)"
            R"("schemaVersion":1,"at":"2026-01-01T00:00:00.000Z","actor":{"kind":"user"},)"
            R"("payload":null})");
}

// The reader accepts the full int64 range, including values below 1; only the store's append
// checks the range.
TEST(ReadEvent, AcceptsAnySignedVersion) {
  for (const char* version : {"-3", "0", "9223372036854775807", "-9223372036854775808"}) {
    json object = record_object();
    object["schemaVersion"] = json::parse(version);
    auto record = read_event_object(object);
    ASSERT_TRUE(record.ok()) << version << ": " << record.error();
    EXPECT_EQ(std::to_string(record->schema_version), version);
  }
}

TEST(ReadEvent, ObjectFailuresNameTheFirstFaultByKeyOrder) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> set;  // key, JSON text
    std::vector<std::string> erase;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"id is a number", {{"id", "7"}}, {}, "invalid type: integer `7`, expected a string"},
      {"workId null", {{"workId", "null"}}, {}, "invalid type: null, expected a string"},
      {"context bool",
       {{"context", "false"}},
       {},
       "invalid type: boolean `false`, expected a string"},
      {"type array", {{"type", "[]"}}, {}, "invalid type: sequence, expected a string"},
      {"at object", {{"at", "{}"}}, {}, "invalid type: map, expected a string"},
      {"version fraction",
       {{"schemaVersion", "1.5"}},
       {},
       "invalid type: floating point `1.5`, expected i64"},
      {"version exponent",
       {{"schemaVersion", "1e2"}},
       {},
       "invalid type: floating point `100.0`, expected i64"},
      {"version above i64",
       {{"schemaVersion", "9223372036854775808"}},
       {},
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"version text",
       {{"schemaVersion", R"("1")"}},
       {},
       R"(invalid type: string "1", expected i64)"},
      {"causation number",
       {{"causationId", "-4"}},
       {},
       "invalid type: integer `-4`, expected a string"},
      {"actor text",
       {{"actor", R"("user")"}},
       {},
       R"(invalid type: string "user", expected internally tagged enum Actor)"},
      {"escaped text in message",
       {{"schemaVersion", R"("a\"b\\c\n\u0001")"}},
       {},
       R"(invalid type: string "a\"b\\c\n\u{1}", expected i64)"},
      {"payload missing", {}, {"payload"}, "missing field `payload`"},
      {"id missing", {}, {"id"}, "missing field `id`"},
      {"at missing", {}, {"at"}, "missing field `at`"},
      {"actor missing", {}, {"actor"}, "missing field `actor`"},
      {"declaration order decides among missing",
       {},
       {"payload", "type", "context"},
       "missing field `context`"},
      {"key case matters", {{"WorkId", R"("w1")"}}, {"workId"}, "missing field `workId`"},
      {"actor before at",
       {{"at", "1"}, {"actor", "2"}},
       {},
       "invalid type: integer `2`, expected internally tagged enum Actor"},
      {"at before causationId",
       {{"at", "1"}, {"causationId", "2"}},
       {},
       "invalid type: integer `1`, expected a string"},
      {"context before id",
       {{"id", "1"}, {"context", "2"}},
       {},
       "invalid type: integer `2`, expected a string"},
      {"a wrong type beats a missing field",
       {{"workId", "3"}},
       {"id"},
       "invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    json object = record_object();
    // Erasing comes before setting, so a case can replace a key with one spelled differently, as
    // "WorkId" does.
    for (const auto& key : c.erase) object.erase(key);
    for (const auto& [key, text] : c.set) object[key] = json::parse(text);
    auto record = read_event_object(object);
    ASSERT_FALSE(record.ok()) << c.name;
    EXPECT_EQ(record.error(), c.error) << c.name;
  }
}

// Positions follow field order: head covers id through at, then come causationId, actor and
// payload. A short array's error counts the elements it has; an array with extra elements fails
// with "expected fewer elements".
TEST(ReadEvent, ArrayForm) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  };
  const std::string head = R"("e1","w1","check","issue_accepted",1,"2026-01-01T00:00:00.000Z")";
  const std::vector<Case> cases = {
      {"[" + head + R"(,null,{"kind":"user"},{"a":1}])", ""},
      {"[" + head + R"(,"c0",["ai","m"],null])", ""},
      {"[]", "invalid length 0, expected struct EventRecord with 9 elements"},
      {R"(["e1","w1","check"])", "invalid length 3, expected struct EventRecord with 9 elements"},
      // causationId may be left off the end; the actor is then the first missing.
      {"[" + head + "]", "invalid length 7, expected struct EventRecord with 9 elements"},
      {"[" + head + R"(,null,{"kind":"user"}])",
       "invalid length 8, expected struct EventRecord with 9 elements"},
      {"[" + head + R"(,null,{"kind":"user"},1,2])",
       "invalid length 10, expected fewer elements in array"},
      {"[" + head + R"(,null,7,1,2])",
       "invalid type: integer `7`, expected internally tagged enum Actor"},
      {R"(["e1","w1","check","t",1.0,"at",null,{"kind":"user"},1])",
       "invalid type: floating point `1.0`, expected i64"},
      {R"([1,2])", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto record = read_event_array(json::parse(c.text));
    if (c.error.empty()) {
      EXPECT_TRUE(record.ok()) << c.text << ": " << record.error();
    } else {
      ASSERT_FALSE(record.ok()) << c.text;
      EXPECT_EQ(record.error(), c.error) << c.text;
    }
  }
  // Confirms the positions: slot 6 fills causation_id, slot 7 reads the actor in array form, and
  // slot 4 fills schema_version.
  auto record = read_event_array(json::parse("[" + head + R"(,"c0",["ai","m"],null])"));
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record->causation_id, "c0");
  EXPECT_EQ(record->actor, Actor::ai("m"));
  EXPECT_EQ(record->schema_version, 1);
}

// In object form, a user's "model" and any extra keys are ignored, and an empty model is accepted
// here (append rejects a blank one). The kind must match exactly, so "User" is unknown. In array
// form, the first element is the kind: "user" takes no more elements and "ai" takes exactly one.
// Length errors count only the elements after the kind.
TEST(ReadActor, ObjectsAndArrays) {
  struct Case {
    std::string text;
    std::optional<Actor> actor;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"kind":"user"})", Actor::user(), ""},
      {R"({"kind":"user","model":"x"})", Actor::user(), ""},
      {R"({"kind":"ai","model":"m","extra":1})", Actor::ai("m"), ""},
      {R"({"kind":"ai","model":""})", Actor::ai(""), ""},
      {R"({"kind":"ai"})", std::nullopt, "missing field `model`"},
      {R"({"kind":"ai","model":3})", std::nullopt, "invalid type: integer `3`, expected a string"},
      {R"({"kind":"bot"})", std::nullopt, "unknown variant `bot`, expected `user` or `ai`"},
      {R"({"kind":"User"})", std::nullopt, "unknown variant `User`, expected `user` or `ai`"},
      {R"({"model":"x"})", std::nullopt, "missing field `kind`"},
      {R"({"kind":0})", std::nullopt, "invalid type: integer `0`, expected variant identifier"},
      {R"({"kind":null})", std::nullopt, "invalid type: null, expected variant identifier"},
      {R"(["user"])", Actor::user(), ""},
      {R"(["ai","m"])", Actor::ai("m"), ""},
      {R"([])", std::nullopt, "missing field `kind`"},
      {R"(["bot"])", std::nullopt, "unknown variant `bot`, expected `user` or `ai`"},
      {R"([true])", std::nullopt, "invalid type: boolean `true`, expected variant identifier"},
      {R"(["user","x"])", std::nullopt, "invalid length 1, expected 0 elements in sequence"},
      {R"(["user",1,2])", std::nullopt, "invalid length 2, expected 0 elements in sequence"},
      {R"(["ai"])", std::nullopt,
       "invalid length 0, expected struct variant Actor::Ai with 1 element"},
      {R"(["ai","m","n"])", std::nullopt, "invalid length 2, expected 1 element in sequence"},
      {R"(["ai",null])", std::nullopt, "invalid type: null, expected a string"},
      {R"("user")", std::nullopt,
       R"(invalid type: string "user", expected internally tagged enum Actor)"},
      {R"(2.5)", std::nullopt,
       "invalid type: floating point `2.5`, expected internally tagged enum Actor"},
  };
  for (const auto& c : cases) {
    auto actor = read_actor(json::parse(c.text));
    if (c.actor) {
      ASSERT_TRUE(actor.ok()) << c.text << ": " << actor.error();
      EXPECT_EQ(actor.value(), *c.actor) << c.text;
    } else {
      ASSERT_FALSE(actor.ok()) << c.text;
      EXPECT_EQ(actor.error(), c.error) << c.text;
    }
  }
}

// Two calls write two objects back to back, and the model text is escaped like any string.
TEST(WriteActor, KindComesFirst) {
  std::string out;
  write_actor(Actor::user(), out);
  write_actor(Actor::ai("m \"x\""), out);
  EXPECT_EQ(out, R"({"kind":"user"}{"kind":"ai","model":"m \"x\""})");
}

// Only an array is accepted at the top. Each element must be an object or an array; anything else
// fails with "expected struct EventRecord".
TEST(ReadEventList, AcceptsObjectsAndArraysAndStopsAtTheFirstFailure) {
  auto empty = read_event_list(json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"{}", "invalid type: map, expected a sequence"},
      {"null", "invalid type: null, expected a sequence"},
      {R"("[]")", R"(invalid type: string "[]", expected a sequence)"},
      {"[1]", "invalid type: integer `1`, expected struct EventRecord"},
      {"[null]", "invalid type: null, expected struct EventRecord"},
      {"[" + record_object().dump() + R"(,{"id":1},{"id":2}])",
       "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto list = read_event_list(json::parse(c.text));
    ASSERT_FALSE(list.ok()) << c.text;
    EXPECT_EQ(list.error(), c.error) << c.text;
  }

  // An array-form record with ["user"] as its actor and [] as its payload sits next to an
  // object-form record; the list keeps their order, and the empty-array payload survives.
  const std::string array_record =
      R"(["e2","w1","check","t",1,"2026-01-01T00:00:00.000Z",null,["user"],[]])";
  auto mixed =
      read_event_list(json::parse("[" + record_object().dump() + "," + array_record + "]"));
  ASSERT_TRUE(mixed.ok()) << mixed.error();
  ASSERT_EQ(mixed->size(), 2u);
  EXPECT_EQ(mixed->at(0).id, "e1");
  EXPECT_EQ(mixed->at(1).id, "e2");
  EXPECT_EQ(mixed->at(1).payload, json::array());
}

}  // namespace
}  // namespace quillmar::store
