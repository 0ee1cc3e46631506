// The gate that keeps the page's calls from the commands until start-up has
// set up the shared state.

#include "src/shell/call_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::shell {
namespace {

platform::CommandCall named(std::string command) {
  platform::CommandCall call;
  call.command = std::move(command);
  return call;
}

TEST(CallGateTest, HoldsCallsUntilOpenThenRoutesThemInOrder) {
  std::vector<std::string> routed;
  CallGate gate([&](platform::CommandCall call) { routed.push_back(call.command); });

  gate.call(named("quil_store_path"));
  gate.call(named("quil_events_load"));
  EXPECT_TRUE(routed.empty());

  gate.open();
  EXPECT_EQ(routed, (std::vector<std::string>{"quil_store_path", "quil_events_load"}));

  gate.call(named("quil_events_append"));
  gate.open();  // a second open routes nothing twice
  EXPECT_EQ(routed, (std::vector<std::string>{"quil_store_path", "quil_events_load",
                                              "quil_events_append"}));
}

}  // namespace
}  // namespace quillmar::shell
