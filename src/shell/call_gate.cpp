#include "src/shell/call_gate.h"

#include <utility>

namespace quillmar::shell {

void CallGate::call(platform::CommandCall call) {
  if (open_) {
    route_(std::move(call));
  } else {
    held_.push_back(std::move(call));
  }
}

void CallGate::open() {
  if (open_) return;
  open_ = true;
  // A routed call may be answered at once; none of them adds to the list.
  for (auto& call : std::exchange(held_, {})) route_(std::move(call));
}

}  // namespace quillmar::shell
