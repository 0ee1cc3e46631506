#include "src/platform/gtk/reply_responder.h"

#include <string>
#include <string_view>
#include <utility>

#include "src/platform/call_text.h"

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

void ReplyResponder::resolve_text(std::string json_text) { answer("ok", std::move(json_text)); }

void ReplyResponder::reject_text(std::string json_text) { answer("err", std::move(json_text)); }

void ReplyResponder::answer(const char* tag, std::string json_text) {
  main_thread_.assert_on_own_thread();
  if (answered_) return;
  answered_ = true;
  // The page's JSON reader takes UTF-8 only; stray bytes become U+FFFD. A
  // load's answer runs to megabytes and is UTF-8 already, so it is wrapped
  // where it stands rather than copied.
  if (!g_utf8_validate_len(json_text.data(), json_text.size(), nullptr)) {
    GCharPtr valid(g_utf8_make_valid(json_text.data(), static_cast<gssize>(json_text.size())));
    json_text.assign(valid.get());
  }
  json_text.insert(0, std::string("{\"") + tag + "\":");
  json_text.push_back('}');
  reply_with_text(reply_, context_.get(), json_text);
}

void reply_with_text(WebKitScriptMessageReply* reply, JSCContext* context,
                     std::string_view envelope) {
  // The answer crosses as the text itself: turned into an object here, its
  // keys would reach the page in no fixed order, and far more slowly.
  const GBytesPtr bytes(g_bytes_new_static(envelope.data(), envelope.size()));
  GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context, bytes.get()));
  webkit_script_message_reply_return_value(reply, value.get());
}

Result<CommandCall, std::string> read_posted_call(JSCValue* message,
                                                  WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(message)) return Err(std::string("the call is not a text"));
  GCharPtr text(jsc_value_to_string(message));
  auto call = read_call_text(text ? std::string_view(text.get()) : std::string_view());
  if (!call) return call;
  call->responder = std::make_unique<ReplyResponder>(reply, jsc_value_get_context(message));
  return call;
}

}  // namespace quillmar::platform
