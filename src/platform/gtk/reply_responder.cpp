#include "src/platform/gtk/reply_responder.h"

#include <optional>
#include <string>

namespace quillmar::platform {

ReplyResponder::ReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(static_cast<JSCContext*>(g_object_ref(context))) {}

ReplyResponder::~ReplyResponder() {
  main_thread_.assert_on_own_thread();
  // A promise must never stay pending because an answer was lost.
  if (!answered_) answer("err", "the command ended without an answer");
  webkit_script_message_reply_unref(reply_);
}

void ReplyResponder::resolve_text(std::string json_text) { answer("ok", json_text); }

void ReplyResponder::reject_text(std::string json_text) { answer("err", json_text); }

void ReplyResponder::answer(const char* tag, const std::string& json_text) {
  main_thread_.assert_on_own_thread();
  if (answered_) return;
  answered_ = true;
  // The page's JSON reader takes UTF-8 only; stray bytes become U+FFFD.
  GCharPtr valid(g_utf8_make_valid(json_text.data(), static_cast<gssize>(json_text.size())));
  const std::string envelope = std::string("{\"") + tag + "\":" + valid.get() + "}";
  GObjectPtr<JSCValue> value(jsc_value_new_from_json(context_.get(), envelope.c_str()));
  if (!value) {
    value.reset(jsc_value_new_from_json(
        context_.get(), R"({"err":"the shell could not encode the command's answer"})"));
  }
  webkit_script_message_reply_return_value(reply_, value.get());
}

namespace {

// The bytes the bridge script posted as a list of numbers; nothing when the
// list holds anything but whole numbers from 0 to 255.
std::optional<RawBytes> read_bytes(JSCValue* list) {
  GCharPtr text(jsc_value_to_json(list, 0));
  if (!text) return std::nullopt;
  auto parsed = nlohmann::json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return std::nullopt;
  RawBytes bytes;
  bytes.reserve(parsed.size());
  for (const auto& value : parsed) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
  }
  return bytes;
}

nlohmann::json read_args(JSCValue* args) {
  if (args == nullptr || jsc_value_is_undefined(args)) return nlohmann::json::object();
  GCharPtr text(jsc_value_to_json(args, 0));
  if (!text) return nlohmann::json();  // not representable as JSON (a function, say)
  auto parsed = nlohmann::json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return nlohmann::json();
  return parsed;
}

}  // namespace

std::optional<CommandCall> read_posted_call(JSCValue* message, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  GObjectPtr<JSCValue> command(jsc_value_object_get_property(message, "command"));
  if (!command || !jsc_value_is_string(command.get())) return std::nullopt;
  GCharPtr name(jsc_value_to_string(command.get()));

  CommandCall call;
  call.command = name ? name.get() : "";
  if (jsc_value_object_has_property(message, "bytes")) {
    GObjectPtr<JSCValue> list(jsc_value_object_get_property(message, "bytes"));
    auto bytes = read_bytes(list.get());
    if (!bytes) return std::nullopt;
    call.body = std::move(*bytes);
  } else {
    GObjectPtr<JSCValue> args(jsc_value_object_get_property(message, "args"));
    call.body = read_args(args.get());
  }
  call.responder = std::make_unique<ReplyResponder>(reply, jsc_value_get_context(message));
  return call;
}

}  // namespace quillmar::platform
