#pragma once

// What the page's command bridge hands to the shell: one call with its name,
// its arguments and a responder that answers the page's promise exactly once.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace quillmar::platform {

// Raw bytes sent in place of a JSON argument object.
using RawBytes = std::vector<std::uint8_t>;

// The arguments of a call: a JSON value (normally an object), or raw bytes.
using InvokeBody = std::variant<nlohmann::json, RawBytes>;

class Responder {
 public:
  virtual ~Responder() = default;
  // Resolves the page's promise with the JSON value written in `json_text`,
  // kept as written (so a record keeps its key order).
  virtual void resolve_text(std::string json_text) = 0;
  // Rejects the page's promise with the JSON value written in `json_text`
  // (a JSON string or object).
  virtual void reject_text(std::string json_text) = 0;

  void resolve(const nlohmann::json& value) { resolve_text(compact(value)); }
  void reject(const nlohmann::json& value) { reject_text(compact(value)); }

 private:
  // Texts from the system (paths, messages) may hold bytes that are not
  // UTF-8; they are replaced rather than failing the answer.
  static std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
};

struct CommandCall {
  std::string command;
  InvokeBody body;
  std::string window_label;  // the label of the window whose page called
  bool local_origin = true;  // the page came from the program's own assets
  std::unique_ptr<Responder> responder;
};

}  // namespace quillmar::platform
