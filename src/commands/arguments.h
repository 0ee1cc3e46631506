#pragma once

// Taking a command's arguments: state from the registry, values from the
// argument object, each failure a text that names the key and the command.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "src/app_state/state_registry.h"
#include "src/platform/command_bridge.h"
#include "store/event_record.h"

namespace quillmar::commands {

// The shell's texts for calls it cannot run.
std::string not_found_text(std::string_view command);
std::string missing_key_text(std::string_view command, std::string_view key);
std::string invalid_value_text(std::string_view command, std::string_view key,
                               std::string_view cause);
std::string raw_bytes_text(std::string_view command, std::string_view key);
std::string missing_state_text(std::string_view command, std::string_view key);

// One call's arguments. Keys the command does not take are never looked at.
class Arguments {
 public:
  Arguments(std::string_view command, const platform::InvokeBody& body)
      : command_(command), body_(body) {}

  Result<std::string, std::string> string(std::string_view key) const;
  // Absent or null: nothing.
  Result<std::optional<std::string>, std::string> optional_string(std::string_view key) const;
  Result<std::vector<std::string>, std::string> string_list(std::string_view key) const;
  // A list of event records, read by the event log's JSON reader.
  Result<std::vector<store::EventRecord>, std::string> events(std::string_view key) const;

  // The registered state of type T; `key` only names it in the error text.
  template <typename T>
  Result<std::shared_ptr<T>, std::string> state(const app_state::StateRegistry& registry,
                                                std::string_view key) const {
    if (auto found = registry.get<T>()) return found;
    return Err(missing_state_text(command_, key));
  }

 private:
  // The value under `key`; null when `allow_absent` and the key is missing.
  Result<const nlohmann::json*, std::string> value(std::string_view key, bool allow_absent) const;

  std::string_view command_;
  const platform::InvokeBody& body_;
};

}  // namespace quillmar::commands
