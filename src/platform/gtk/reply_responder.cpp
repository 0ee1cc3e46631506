#include "src/platform/gtk/reply_responder.h"

#include <optional>
#include <string>

#include "src/platform/gtk/gobject_ptr.h"

namespace quillmar::platform {

ReplyResponder::ReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(static_cast<JSCContext*>(g_object_ref(context))) {}

ReplyResponder::~ReplyResponder() {
  // A promise must never stay pending because an answer was lost.
  if (!answered_) answer("err", "the command ended without an answer");
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void ReplyResponder::resolve_text(std::string json_text) { answer("ok", json_text); }

void ReplyResponder::reject_text(std::string json_text) { answer("err", json_text); }

void ReplyResponder::answer(const char* tag, const std::string& json_text) {
  if (answered_) return;
  answered_ = true;
  // The page's JSON reader takes UTF-8 only; stray bytes become U+FFFD.
  GCharPtr valid(g_utf8_make_valid(json_text.data(), static_cast<gssize>(json_text.size())));
  const std::string envelope = std::string("{\"") + tag + "\":" + valid.get() + "}";
  GObjectPtr<JSCValue> value(jsc_value_new_from_json(context_, envelope.c_str()));
  if (!value) {
    value.reset(jsc_value_new_from_json(
        context_, R"({"err":"the shell could not encode the command's answer"})"));
  }
  webkit_script_message_reply_return_value(reply_, value.get());
}

namespace {

InvokeBody read_body(JSCValue* args) {
  if (args == nullptr || jsc_value_is_undefined(args)) return nlohmann::json::object();
  if (jsc_value_is_typed_array(args)) {
    gsize length = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(args, &length));
    const gsize size = jsc_value_typed_array_get_size(args);
    return RawBytes(data, data + size);
  }
  if (jsc_value_is_array_buffer(args)) {
    gsize size = 0;
    auto* data = static_cast<const std::uint8_t*>(jsc_value_array_buffer_get_data(args, &size));
    return RawBytes(data, data + size);
  }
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
  GObjectPtr<JSCValue> args(jsc_value_object_get_property(message, "args"));

  CommandCall call;
  call.command = name ? name.get() : "";
  call.body = read_body(args.get());
  call.responder = std::make_unique<ReplyResponder>(reply, jsc_value_get_context(message));
  return call;
}

}  // namespace quillmar::platform
