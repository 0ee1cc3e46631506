#pragma once

// Holds the page's calls while start-up is still opening the data folder and
// the event store off the main thread, and lets them through in the order
// they came once it has finished. Used on the main thread only.

#include <functional>
#include <vector>

#include "src/platform/command_bridge.h"

namespace quillmar::shell {

class CallGate {
 public:
  using Route = std::function<void(platform::CommandCall)>;

  explicit CallGate(Route route) : route_(std::move(route)) {}

  void call(platform::CommandCall call);
  // Routes the calls held so far, then every later call at once.
  void open();

 private:
  Route route_;
  bool open_ = false;
  std::vector<platform::CommandCall> held_;
};

}  // namespace quillmar::shell
