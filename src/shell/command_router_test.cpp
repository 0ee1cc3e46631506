// Routing of page calls: own commands to the dispatcher, facility commands
// through the permission set.

#include "src/shell/command_router.h"

#include <gtest/gtest.h>

#include "src/commands/arguments.h"
#include "src/commands/test_support.h"

namespace quillmar::shell {
namespace {

using commands::testing::Answer;
using commands::testing::CommandHarness;
using commands::testing::RecordingResponder;
using nlohmann::json;

// Routes calls through the resolved permission set and a Facilities with fixed strings, a counting
// restart and no updater.
class RouterTest : public ::testing::Test {
 protected:
  RouterTest()
      : permissions_(config::PermissionSet::resolve().value()), facilities_{"quillmar",
                                                                            "0.1.2",
                                                                            "app.quillmar.desktop",
                                                                            "GTK 4, WebKitGTK 2",
                                                                            [this] { ++restarts_; },
                                                                            nullptr} {}

  // Builds a call whose RecordingResponder shares `answer`, routes it, and copies the answer as it
  // stands when route_call returns.
  Answer route(std::string command, json args = json::object(), std::string window = "main",
               bool local = true) {
    auto answer = std::make_shared<Answer>();
    platform::CommandCall call{std::move(command), std::move(args), std::move(window), local,
                               std::make_unique<RecordingResponder>(answer)};
    route_call(Router{permissions_, facilities_, harness_.app()}, std::move(call));
    return *answer;
  }

  CommandHarness harness_;
  config::PermissionSet permissions_;
  Facilities facilities_;
  // Counts calls of the fixture's restart function.
  int restarts_ = 0;
};

TEST_F(RouterTest, AnswersTheApplicationInformation) {
  // Each string is the one the fixture gave Facilities.
  EXPECT_TRUE(route("plugin:app|version").resolved_with("0.1.2"));
  EXPECT_TRUE(route("plugin:app|name").resolved_with("quillmar"));
  EXPECT_TRUE(route("plugin:app|identifier").resolved_with("app.quillmar.desktop"));
  EXPECT_TRUE(route("plugin:app|shell_version").resolved_with("GTK 4, WebKitGTK 2"));
  EXPECT_TRUE(route("plugin:app|supports_multiple_windows").resolved_with(true));
}

TEST_F(RouterTest, RestartsOnRequestAfterAnswering) {
  // The call is answered with null first, then restart runs once.
  EXPECT_TRUE(route("plugin:process|restart").resolved_with(nullptr));
  EXPECT_EQ(restarts_, 1);
}

TEST_F(RouterTest, RefusesFacilityCommandsOutsideTheSet) {
  for (const char* command : {"plugin:process|exit", "plugin:window|set_size", "plugin:app|exit",
                              "plugin:nothing|here", "plugin:", "plugin:app|Version"}) {
    // Ungranted commands, an unknown facility, an empty command and a differently cased name are
    // all refused with the same text.
    EXPECT_TRUE(route(command).rejected_with(not_allowed_text(command, "main"))) << command;
  }
  // Another window, or a page from elsewhere, is granted nothing.
  EXPECT_TRUE(route("plugin:app|version", json::object(), "other")
                  .rejected_with(not_allowed_text("plugin:app|version", "other")));
  // Only checks that a page from elsewhere is not resolved.
  EXPECT_FALSE(route("plugin:app|version", json::object(), "main", false).resolved);
  EXPECT_EQ(restarts_, 0);
}

TEST_F(RouterTest, RefusesEveryCallFromAPageTheProgramDidNotServe) {
  for (const char* command :
       {"quil_events_append", "quil_store_path", "plugin:app|version", "plugin:updater|check",
        "plugin:updater|download_and_install", "plugin:resources|close"}) {
    // Even the program's own commands, with valid arguments, are refused for a page the program
    // did not serve.
    EXPECT_TRUE(route(command, json{{"events", json::array()}}, "main", false)
                    .rejected_with(not_allowed_text(command, "main")))
        << command;
  }
}

TEST_F(RouterTest, AnswersUpdaterCommandsAsNotAvailable) {
  for (const char* command : {"plugin:updater|check", "plugin:updater|download",
                              "plugin:updater|install", "plugin:updater|download_and_install"}) {
    // With no updater, run_facility rejects each of the four with kUpdaterUnavailable.
    EXPECT_TRUE(route(command).rejected_with(std::string(kUpdaterUnavailable))) << command;
  }
}

TEST_F(RouterTest, GrantedCommandsWithoutAFacilityAreNotFound) {
  // The call passes the permission check, but run_facility has no window facility, so the router
  // answers not found.
  EXPECT_TRUE(
      route("plugin:window|title").rejected_with(commands::not_found_text("plugin:window|title")));
  // Without an updater the close is settled as a rejection, since no resource is ever open.
  EXPECT_TRUE(route("plugin:resources|close", json{{"rid", 3}}).settled);
  EXPECT_FALSE(route("plugin:resources|close", json{{"rid", 3}}).resolved);
}

TEST_F(RouterTest, OwnCommandsNeedNoPermissionAndUnknownOnesAreNotFound) {
  // An own command resolves with null; a differently cased name reaches the dispatcher and is not
  // found rather than refused.
  EXPECT_TRUE(route("quil_events_append", json{{"events", json::array()}}).resolved_with(nullptr));
  EXPECT_TRUE(
      route("quil_Events_append").rejected_with(commands::not_found_text("quil_Events_append")));
}

}  // namespace
}  // namespace quillmar::shell
