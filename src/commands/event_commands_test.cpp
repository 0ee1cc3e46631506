// The five event-log commands on a real store in a temporary data folder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "src/commands/test_support.h"
#include "store/event_json.h"

namespace quillmar::commands {
namespace {

using nlohmann::json;
using testing::CommandHarness;

// The payload's keys are out of order at both levels (b before a, d before c), so that the loaded
// text shows the store's key sorting.
json event(std::string id, std::string work, std::string context, std::string at) {
  return json{{"id", std::move(id)},
              {"workId", std::move(work)},
              {"context", std::move(context)},
              {"type", "letter_placed"},
              {"schemaVersion", 1},
              {"at", std::move(at)},
              {"actor", {{"kind", "ai"}, {"model", "m"}}},
              {"payload", {{"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}}};
}

// The array text the store's writer gives for these page records.
std::string stored_text(const json& records) {
  std::string text;
  // value() assumes the records are valid. Writing them through the store's writer gives the exact
  // text a load should return.
  store::write_event_list(store::read_event_list(records).value(), text);
  return text;
}

TEST(StorePathCommand, ResolvesWithTheLogsPath) {
  CommandHarness harness;
  ASSERT_TRUE(harness.set_up_ok());
  const auto answer = harness.call("quil_store_path", json::object());
  // The log lives at data_dir()/events.sqlite3, where data_dir() is the harness's roaming folder
  // ("data") plus the identifier.
  EXPECT_TRUE(answer.resolved_with((harness.data_dir() / "events.sqlite3").string())) << answer;
}

TEST(EventCommands, AppendedEventsComeBackAsTheStoreWritesThem) {
  CommandHarness harness;
  const json a = event("a", "w1", "lettering", "2026-01-01T00:00:02.000Z");
  const json b = event("b", "w1", "check", "2026-01-01T00:00:01.000Z");
  const json c = event("c", "w2", "lettering", "2026-01-01T00:00:00.000Z");
  const auto appended = harness.call("quil_events_append", json{{"events", {a, b, c}}});
  ASSERT_TRUE(appended.resolved_with(nullptr)) << appended;

  // Key order as written by the store (id first), sorted payload keys, log order.
  const auto loaded = harness.call("quil_events_load", json{{"workId", "w1"}});
  EXPECT_TRUE(loaded.resolved);
  // b is returned before a, although it was appended after a. b has the earlier `at`.
  EXPECT_EQ(loaded.text, stored_text(json{b, a}));
  EXPECT_TRUE(loaded.text.starts_with(R"([{"id":"b","workId":"w1")")) << loaded.text;

  const auto context =
      harness.call("quil_events_load_context", json{{"workId", "w1"}, {"context", "lettering"}});
  // Only a is both in w1 and in the lettering context.
  EXPECT_EQ(context.text, stored_text(json{a}));

  // w2 is listed before w1; its only event, c, has the earliest `at`.
  EXPECT_TRUE(harness.call("quil_work_ids", json::object()).resolved_with(json{"w2", "w1"}));
  EXPECT_TRUE(
      harness.call("quil_events_load", json{{"workId", "none"}}).resolved_with(json::array()));
}

TEST(EventCommands, AnEmptyBatchResolvesWithNullAndStoresNothing) {
  CommandHarness harness;
  EXPECT_TRUE(
      harness.call("quil_events_append", json{{"events", json::array()}}).resolved_with(nullptr));
  // The empty append registered no work id.
  EXPECT_TRUE(harness.call("quil_work_ids", json::object()).resolved_with(json::array()));
}

TEST(EventCommands, StoreErrorsArriveAsTheirObjects) {
  CommandHarness harness;
  const json a = event("a", "w1", "lettering", "2026-01-01T00:00:00.000Z");
  ASSERT_TRUE(harness.call("quil_events_append", json{{"events", {a}}}).resolved);

  const auto duplicate =
      harness.call("quil_events_append", json{{"events", {event("z", "w1", "x", "t"), a}}});
  EXPECT_TRUE(duplicate.rejected_with(json{{"ids", {"a"}}, {"kind", "duplicate"}})) << duplicate;

  // A blank id and schemaVersion 0 are both reported, each with the index [0], in one rejection.
  json blank = event(" ", "w1", "lettering", "t");
  blank["schemaVersion"] = 0;
  const auto broken = harness.call("quil_events_append", json{{"events", {blank}}});
  EXPECT_TRUE(broken.rejected_with(json{
      {"kind", "broken"}, {"problems", {"[0] id が空", "[0] schemaVersion が 1 以上でない: 0"}}}))
      << broken;

  // Nothing of a refused batch was stored.
  EXPECT_EQ(harness.call("quil_events_load", json{{"workId", "w1"}}).json().size(), 1u);
}

TEST(EventCommands, ADatabaseFailureArrivesAsAFailedObject) {
  CommandHarness harness;
  // Another tool damages the log behind the program's back: the reads fail.
  sqlite3* db = nullptr;
  // Opens the same file the harness's store uses, then removes its table from outside the program.
  ASSERT_EQ(sqlite3_open((harness.data_dir() / "events.sqlite3").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER events_no_delete; DROP TABLE events;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  for (const auto& [command, args] :
       {std::pair<const char*, json>{"quil_work_ids", json::object()},
        {"quil_events_load", {{"workId", "w"}}},
        {"quil_events_load_context", {{"workId", "w"}, {"context", "c"}}},
        {"quil_events_append", {{"events", {event("a", "w", "c", "t")}}}}}) {
    const auto answer = harness.call(command, args);
    // ASSERT, not EXPECT, because json() below parses the text and needs a settled answer.
    ASSERT_TRUE(answer.settled && !answer.resolved) << command;
    const json value = answer.json();
    // value() with a default keeps a missing "kind" from throwing, so the failure is reported
    // instead.
    EXPECT_EQ(value.value("kind", ""), "failed") << command << answer;
    EXPECT_TRUE(value.contains("message")) << command;
  }
}

}  // namespace
}  // namespace quillmar::commands
