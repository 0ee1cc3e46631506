/*
 * Pins the display, JSON and debug texts of each StoreError kind against fixed strings. The cases
 * include an empty id list and a message with quotes, a backslash and control characters, to show
 * how each form escapes them.
 */
#include "store/store_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/event_json.h"

namespace quillmar::store {
namespace {

// One error with the three texts expected of it.
struct Case {
  StoreError error;
  std::string display;
  std::string json_text;
  std::string debug;
};

TEST(StoreError, ThreeOutwardForms) {
  const std::vector<Case> cases = {
      {StoreError::duplicate({"b", "a"}), "既にある id のイベントを追記しようとした: b, a",
       R"({"ids":["b","a"],"kind":"duplicate"})", R"(Duplicate { ids: ["b", "a"] })"},
      {StoreError::duplicate({"x"}), "既にある id のイベントを追記しようとした: x",
       R"({"ids":["x"],"kind":"duplicate"})", R"(Duplicate { ids: ["x"] })"},
      {StoreError::broken({"[0] id が空", "[1] 同じバッチに id が2回ある: A"}),
       "イベントの外枠が壊れている:\n  [0] id が空\n  [1] 同じバッチに id が2回ある: A",
       R"({"kind":"broken","problems":["[0] id が空","[1] 同じバッチに id が2回ある: A"]})",
       R"(Broken { problems: ["[0] id が空", "[1] 同じバッチに id が2回ある: A"] })"},
      {StoreError::failed("locked"), "locked", R"({"kind":"failed","message":"locked"})",
       R"(Failed { message: "locked" })"},
      {StoreError::failed("a \"q\" \\ b\nc\td\x01"), "a \"q\" \\ b\nc\td\x01",
       R"({"kind":"failed","message":"a \"q\" \\ b\nc\td\u0001"})",
       R"(Failed { message: "a \"q\" \\ b\nc\td\u{1}" })"},
      {StoreError::duplicate({}), "既にある id のイベントを追記しようとした: ",
       R"({"ids":[],"kind":"duplicate"})", "Duplicate { ids: [] }"},
  };
  // The debug text labels each failing check, so a failure names the case it came from.
  for (const auto& c : cases) {
    EXPECT_EQ(display_text(c.error), c.display) << c.debug;
    std::string json_text;
    write_json_value(store_error_to_json(c.error), json_text);
    EXPECT_EQ(json_text, c.json_text) << c.debug;
    EXPECT_EQ(debug_text(c.error), c.debug);
  }
}

}  // namespace
}  // namespace quillmar::store
