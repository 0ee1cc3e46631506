#include "src/commands/arguments.h"

#include "store/event_json.h"
#include "store/json_text.h"

namespace quillmar::commands {

namespace {

std::string quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text.push_back('`');
  text.append(name);
  text.push_back('`');
  return text;
}

std::string wrong_type(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + store::describe_value(value) + ", expected " + std::string(expected);
}

}  // namespace

std::string not_found_text(std::string_view command) {
  return "command " + quoted(command) + " not found";
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return invalid_value_text(command, key,
                            "the command requires the key " + quoted(key) + ", which is missing");
}

std::string invalid_value_text(std::string_view command, std::string_view key,
                               std::string_view cause) {
  return "invalid argument " + quoted(key) + " for command " + quoted(command) + ": " +
         std::string(cause);
}

std::string raw_bytes_text(std::string_view command, std::string_view key) {
  return invalid_value_text(command, key,
                            "expected a JSON value for the key, but the call carried raw bytes");
}

std::string missing_state_text(std::string_view command, std::string_view key) {
  return "state " + quoted(key) + " needed by command " + quoted(command) + " is not registered";
}

Result<const nlohmann::json*, std::string> Arguments::value(std::string_view key,
                                                            bool allow_absent) const {
  const auto* json = std::get_if<nlohmann::json>(&body_);
  if (json == nullptr) return Err(raw_bytes_text(command_, key));
  if (json->is_object()) {
    auto found = json->find(key);
    if (found != json->end()) return &*found;
  }
  if (allow_absent) return static_cast<const nlohmann::json*>(nullptr);
  return Err(missing_key_text(command_, key));
}

Result<std::string, std::string> Arguments::string(std::string_view key) const {
  auto found = value(key, false);
  if (!found) return Err(std::move(found).error());
  const nlohmann::json& json = **found;
  if (!json.is_string())
    return Err(invalid_value_text(command_, key, wrong_type(json, "a string")));
  return json.get<std::string>();
}

Result<std::optional<std::string>, std::string> Arguments::optional_string(
    std::string_view key) const {
  auto found = value(key, true);
  if (!found) return Err(std::move(found).error());
  const nlohmann::json* json = *found;
  if (json == nullptr || json->is_null()) return std::optional<std::string>();
  if (!json->is_string()) {
    return Err(invalid_value_text(command_, key, wrong_type(*json, "a string")));
  }
  return std::optional<std::string>(json->get<std::string>());
}

Result<std::vector<std::string>, std::string> Arguments::string_list(std::string_view key) const {
  auto found = value(key, false);
  if (!found) return Err(std::move(found).error());
  const nlohmann::json& json = **found;
  if (!json.is_array()) {
    return Err(invalid_value_text(command_, key, wrong_type(json, "a sequence")));
  }
  std::vector<std::string> list;
  list.reserve(json.size());
  for (const auto& element : json) {
    if (!element.is_string()) {
      return Err(invalid_value_text(command_, key, wrong_type(element, "a string")));
    }
    list.push_back(element.get<std::string>());
  }
  return list;
}

Result<std::vector<store::EventRecord>, std::string> Arguments::events(std::string_view key) const {
  auto found = value(key, false);
  if (!found) return Err(std::move(found).error());
  auto records = store::read_event_list(**found);
  if (!records) return Err(invalid_value_text(command_, key, records.error()));
  return std::move(records).value();
}

}  // namespace quillmar::commands
