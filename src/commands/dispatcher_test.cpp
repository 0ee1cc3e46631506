// The dispatcher's rules common to every command: exact names, arguments
// taken in order with the failing key named, extra keys ignored, missing
// state named.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "src/commands/arguments.h"
#include "src/commands/test_support.h"
#include "store/event_json.h"

namespace quillmar::commands {
namespace {

using nlohmann::json;
using testing::CommandHarness;

// Each name misses a table entry only by case, a leading or trailing space, a shorter or longer
// suffix, or is empty or a name of another form. handle_invoke compares exact bytes, so every one
// must come back untaken and with no answer recorded.
TEST(Dispatcher, LeavesNamesThatAreNotExactlyACommandUnanswered) {
  CommandHarness harness;
  for (const char* name :
       {"quil_Store_path", "QUIL_STORE_PATH", " quil_store_path", "quil_store_path ", "quil_store",
        "quil_store_path_x", "", "store_path", "plugin:app|version"}) {
    // Starts true so that the EXPECT_FALSE below shows that call() wrote false into the flag, not
    // that it left the flag alone.
    bool handled = true;
    const auto answer = harness.call(name, json::object(), &handled);
    EXPECT_FALSE(handled) << name;
    // No command ran, so the recorded Answer keeps its default settled == false. Rejecting an
    // unknown name is the caller's job, not the dispatcher's.
    EXPECT_FALSE(answer.settled) << name;
  }
}

// Calls handle_invoke directly for all eight names in the table, with a raw-bytes body, then waits
// for every answer. Returning true only proves the name matched, so the pump below checks that
// each command also settled.
TEST(Dispatcher, TakesEveryOneOfTheEightCommands) {
  CommandHarness harness;
  // The answers are shared so each outlives its loop iteration's Invocation. The art commands
  // settle later, through work posted to the main thread.
  std::vector<std::shared_ptr<testing::Answer>> answers;
  for (const char* name :
       {"quil_store_path", "quil_work_ids", "quil_events_load", "quil_events_load_context",
        "quil_events_append", "quil_art_read", "quil_art_generate", "quil_art_available"}) {
    answers.push_back(std::make_shared<testing::Answer>());
    // Arguments that fail early keep the art commands off the agent.
    Invocation invocation{name, platform::RawBytes{1, 2}, harness.app(),
                          std::make_unique<testing::RecordingResponder>(answers.back())};
    // Only the dispatch is checked here; whether the call settled is checked by the pump after the
    // loop.
    EXPECT_TRUE(handle_invoke(invocation)) << name;
  }
  // The art commands answer from the pool: their tasks end before the harness
  // goes away.
  EXPECT_TRUE(harness.main_thread().pump_until(
      [&] { return std::ranges::all_of(answers, [](const auto& a) { return a->settled; }); },
      std::chrono::seconds(60)))
      << "not every command answered within 60 s";
}

// One row of the rejection table: the gtest name, the command to call, its arguments, and the
// exact rejection text. The text is compared as a JSON string value.
struct ArgumentCase {
  const char* label;
  const char* command;
  json args;
  std::string expected;  // the rejection text
};

// Printing only the label keeps gtest's parameter output short instead of dumping the arguments
// JSON.
std::ostream& operator<<(std::ostream& out, const ArgumentCase& c) { return out << c.label; }

class ArgumentRejection : public ::testing::TestWithParam<ArgumentCase> {};

// Set-up must succeed so that the state is present and the rejection can only come from argument
// reading. call_and_wait covers the art commands, which answer through the main thread.
TEST_P(ArgumentRejection, RejectsWithTheTextNamingTheKeyAndCommand) {
  CommandHarness harness;
  ASSERT_TRUE(harness.set_up_ok());
  const auto& c = GetParam();
  const auto answer = harness.call_and_wait(c.command, c.args);
  // rejected_with parses the recorded text and compares it with `expected`, which is a plain
  // string. The command must therefore reject with a JSON string.
  EXPECT_TRUE(answer.rejected_with(c.expected)) << answer;
}

// A well-formed event record for the argument cases; `with` changes one field of it to produce one
// specific fault.
json event(std::string id) {
  return json{{"id", std::move(id)},         {"workId", "w1"},
              {"context", "lettering"},      {"type", "letter_placed"},
              {"schemaVersion", 1},          {"at", "2026-01-01T00:00:00.000Z"},
              {"actor", {{"kind", "user"}}}, {"payload", nullptr}};
}

// `value` is taken by copy, so the event it came from is left unchanged; the key is overwritten or
// added.
json with(json value, const char* key, json replacement) {
  value[key] = std::move(replacement);
  return value;
}

// Takes the event reader's own error text for records it refuses, so the expected rejection
// follows the reader instead of restating it. Calling error() assumes the read fails.
std::string reader_text(const json& events) { return store::read_event_list(events).error(); }

// Each case checks that only the first failing key is named. A JSON array body reads like an
// object without the key. With no keys, load_context names only workId because workId is taken
// before context. Generate takes prompt, then mark, then model (null accepted, as
// GenerateWithoutRefs shows), then refs. In AppendWithOneBrokenEvent the first event is valid, and
// the second fails on schemaVersion 1.5. The last argument names each instantiation by its label.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, ArgumentRejection,
    ::testing::Values(
        ArgumentCase{"LoadWithoutWorkId", "quil_events_load", json::object(),
                     missing_key_text("quil_events_load", "workId")},
        ArgumentCase{"LoadWithNumericWorkId",
                     "quil_events_load",
                     {{"workId", 7}},
                     "invalid argument `workId` for command `quil_events_load`: "
                     "invalid type: integer `7`, expected a string"},
        ArgumentCase{"LoadWithArgumentsThatAreNotAnObject", "quil_events_load", json{"w1"},
                     missing_key_text("quil_events_load", "workId")},
        ArgumentCase{"LoadContextWithNeitherKeyNamesWorkIdOnly", "quil_events_load_context",
                     json::object(), missing_key_text("quil_events_load_context", "workId")},
        ArgumentCase{"LoadContextWithoutContext",
                     "quil_events_load_context",
                     {{"workId", "w1"}},
                     missing_key_text("quil_events_load_context", "context")},
        ArgumentCase{"LoadContextWithNullContext",
                     "quil_events_load_context",
                     {{"workId", "w1"}, {"context", nullptr}},
                     "invalid argument `context` for command `quil_events_load_context`: "
                     "invalid type: null, expected a string"},
        ArgumentCase{"AppendWithoutEvents", "quil_events_append", json::object(),
                     missing_key_text("quil_events_append", "events")},
        ArgumentCase{"AppendWithEventsAsAnObject",
                     "quil_events_append",
                     {{"events", event("a")}},
                     invalid_value_text("quil_events_append", "events", reader_text(event("a")))},
        ArgumentCase{"AppendWithOneBrokenEvent",
                     "quil_events_append",
                     {{"events", {event("a"), with(event("b"), "schemaVersion", 1.5)}}},
                     "invalid argument `events` for command `quil_events_append`: "
                     "invalid type: floating point `1.5`, expected i64"},
        ArgumentCase{"ReadWithoutHash", "quil_art_read", json::object(),
                     missing_key_text("quil_art_read", "sha256")},
        ArgumentCase{"ReadWithNumericHash",
                     "quil_art_read",
                     {{"sha256", 12}},
                     "invalid argument `sha256` for command `quil_art_read`: "
                     "invalid type: integer `12`, expected a string"},
        ArgumentCase{"GenerateWithoutPrompt",
                     "quil_art_generate",
                     {{"mark", "m"}, {"refs", json::array()}},
                     missing_key_text("quil_art_generate", "prompt")},
        ArgumentCase{"GenerateWithoutMark",
                     "quil_art_generate",
                     {{"prompt", "p"}, {"refs", json::array()}},
                     missing_key_text("quil_art_generate", "mark")},
        ArgumentCase{"GenerateWithNumericModel",
                     "quil_art_generate",
                     {{"prompt", "p"}, {"mark", "m"}, {"model", 5}, {"refs", json::array()}},
                     "invalid argument `model` for command `quil_art_generate`: "
                     "invalid type: integer `5`, expected a string"},
        ArgumentCase{"GenerateWithoutRefs",
                     "quil_art_generate",
                     {{"prompt", "p"}, {"mark", "m"}, {"model", nullptr}},
                     missing_key_text("quil_art_generate", "refs")},
        ArgumentCase{"GenerateWithRefsAsAText",
                     "quil_art_generate",
                     {{"prompt", "p"}, {"mark", "m"}, {"refs", "abc"}},
                     "invalid argument `refs` for command `quil_art_generate`: "
                     "invalid type: string \"abc\", expected a sequence"},
        ArgumentCase{"GenerateWithANumberAmongTheRefs",
                     "quil_art_generate",
                     {{"prompt", "p"}, {"mark", "m"}, {"refs", {"a", 3}}},
                     "invalid argument `refs` for command `quil_art_generate`: "
                     "invalid type: integer `3`, expected a string"}),
    [](const auto& test_case) { return std::string(test_case.param.label); });

// A raw-bytes body carries no keys, so it is rejected at whichever key the command takes first:
// workId for the load, prompt for the generation.
TEST(Dispatcher, RejectsRawBytesNamingTheFirstKeyTaken) {
  CommandHarness harness;
  const platform::RawBytes bytes{0x7b, 0x7d};
  // The load answers before handle_invoke returns, so call() is enough. The generation is an art
  // command and needs call_and_wait.
  EXPECT_TRUE(harness.call("quil_events_load", bytes)
                  .rejected_with(raw_bytes_text("quil_events_load", "workId")));
  EXPECT_TRUE(harness.call_and_wait("quil_art_generate", bytes)
                  .rejected_with(raw_bytes_text("quil_art_generate", "prompt")));
  // Commands that take no argument do not look at the body at all.
  EXPECT_TRUE(harness.call("quil_store_path", bytes).resolved);
}

// Keys the command does not take are skipped, even "WorkId", which differs from "workId" only in
// case. The fresh store has nothing for w1, so the answer is an empty array.
TEST(Dispatcher, IgnoresKeysTheCommandDoesNotTake) {
  CommandHarness harness;
  const auto answer =
      harness.call("quil_events_load", json{{"workId", "w1"}, {"WorkId", 3}, {"extra", {1, 2}}});
  EXPECT_TRUE(answer.resolved_with(json::array())) << answer;
  // quil_store_path reads no argument, so any body resolves.
  EXPECT_TRUE(harness.call("quil_store_path", json{{"anything", true}}).resolved);
}

// Without set-up no state is registered. Each command is called with an empty object, which would
// otherwise fail on a missing argument. The missing-state text therefore shows that state is taken
// before any argument. quil_art_available is not in this list.
TEST(Dispatcher, NamesTheMissingStateBeforeLookingAtArguments) {
  // set_up=false skips shell::setup_app, so the registry stays empty.
  CommandHarness harness(/*set_up=*/false);
  struct Case {
    const char* command;
    const char* key;
  };
  for (const Case c : {Case{"quil_store_path", "path"}, Case{"quil_work_ids", "store"},
                       Case{"quil_events_load", "store"}, Case{"quil_events_load_context", "store"},
                       Case{"quil_events_append", "store"}, Case{"quil_art_read", "paths"},
                       Case{"quil_art_generate", "paths"}}) {
    // call_and_wait is used for all seven commands, so the art commands, which may answer through
    // the main thread, are covered by the same loop.
    const auto answer = harness.call_and_wait(c.command, json::object());
    EXPECT_TRUE(answer.rejected_with(missing_state_text(c.command, c.key))) << c.command << answer;
  }
}

}  // namespace
}  // namespace quillmar::commands
