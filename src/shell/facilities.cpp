/*
 * Answers allowed facility calls: fixed application facts, a restart, resource closing and updater
 * commands, handing the last two to the updater when one is built in. run_facility returns false
 * without answering for anything it does not know, leaving the not-found answer to the caller.
 */
#include "src/shell/facilities.h"

#include "src/commands/arguments.h"

namespace quillmar::shell {

namespace {

bool run_app(const Facilities& facilities, std::string_view command, platform::Responder& reply) {
  if (command == "version") {
    reply.resolve(facilities.version);
  } else if (command == "name") {
    reply.resolve(facilities.product_name);
  } else if (command == "identifier") {
    reply.resolve(facilities.identifier);
  } else if (command == "shell_version") {
    reply.resolve(facilities.shell_version);
  } else if (command == "bundle_type") {
    reply.resolve(nullptr);  // the program runs from its build, not from an installer bundle
  } else if (command == "supports_multiple_windows") {
    reply.resolve(true);
  } else if (command == "register_listener" || command == "remove_listener") {
    reply.resolve(nullptr);  // the shell sends no application events to listen to
  } else {
    return false;
  }
  return true;
}

// Without an updater the shell holds no resources, so every id is unknown.
void close_unknown_resource(platform::CommandCall& call) {
  const std::string command = call.command;
  const auto* json = std::get_if<nlohmann::json>(&call.body);
  // A body of raw bytes instead of JSON is rejected.
  if (json == nullptr) return call.responder->reject(commands::raw_bytes_text(command, "rid"));
  if (!json->is_object() || !json->contains("rid")) {
    return call.responder->reject(commands::missing_key_text(command, "rid"));
  }
  // Presence was checked above, so reading the key adds nothing.
  const auto& rid = (*json)["rid"];
  if (!rid.is_number_integer()) {
    return call.responder->reject(
        commands::invalid_value_text(command, "rid", "expected a resource id (an integer)"));
  }
  // Even a well-formed integer id is rejected, as nothing is open.
  call.responder->reject("no resource with id " + rid.dump() + " is open");
}

}  // namespace

bool run_facility(const Facilities& facilities, std::string_view plugin, std::string_view command,
                  platform::CommandCall& call) {
  // Every app command answers through the call's responder.
  if (plugin == "app") return run_app(facilities, command, *call.responder);
  if (plugin == "process" && command == "restart") {
    // The call is answered before restart, since restart ends this process.
    call.responder->resolve(nullptr);
    if (facilities.restart) facilities.restart();
    return true;
  }
  if (plugin == "resources" && command == "close") {
    if (facilities.updater) {
      facilities.updater->close_resource(call);
    } else {
      close_unknown_resource(call);
    }
    return true;
  }
  if (plugin == "updater") {
    // An updater decides for itself which commands it knows.
    if (facilities.updater) return facilities.updater->run(command, call);
    // Without an updater, only these four are answered; any other updater command falls through to
    // false.
    if (command == "check" || command == "download" || command == "install" ||
        command == "download_and_install") {
      call.responder->reject(kUpdaterUnavailable);
      return true;
    }
  }
  return false;
}

}  // namespace quillmar::shell
