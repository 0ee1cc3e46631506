#pragma once

// The shell's registry of shared state: one value per type, registered once
// during start-up and only read afterwards. Command bodies find what they
// need by type, so neither the start-up hook nor the dispatcher has to carry
// captured state of its own.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quillmar::app_state {

class StateRegistry {
 public:
  // Registers `value` as the one state of type T. A second registration of
  // the same type is refused (returns false) and leaves the first in place.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return states_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <typename T>
  bool manage(T value) {
    return manage(std::make_shared<T>(std::move(value)));
  }

  // The state of type T, or null when none was registered. The pointer keeps
  // the state alive, so a task running on another thread may hold it.
  template <typename T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto found = states_.find(std::type_index(typeid(T)));
    if (found == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace quillmar::app_state
