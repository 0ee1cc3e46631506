#include "src/platform/gtk/reply_responder.h"

#include <string>
#include <string_view>

#include "base/glib_ptr.h"
#include "src/platform/call_text.h"

namespace quillmar::platform {

ReplyResponder::ReplyResponder(WebKitScriptMessageReply* reply)
    : reply_(webkit_script_message_reply_ref(reply)) {}

ReplyResponder::~ReplyResponder() {
  main_thread_.assert_on_own_thread();
  // A promise must never stay pending because an answer was lost.
  if (!answered_) answer("err", R"("the command ended without an answer")");
  webkit_script_message_reply_unref(reply_);
}

void ReplyResponder::resolve_text(std::string json_text) { answer("ok", json_text); }

void ReplyResponder::reject_text(std::string json_text) { answer("err", json_text); }

void ReplyResponder::answer(const char* tag, const std::string& json_text) {
  main_thread_.assert_on_own_thread();
  if (answered_) return;
  answered_ = true;
  reply_with_text(reply_, answer_text(tag, json_text));
}

void reply_with_text(WebKitScriptMessageReply* reply, const std::string& envelope) {
  // Every answer, a success too, goes back as the reply's error message, and
  // the relay tells answers from failures by their envelope. WebKit carries
  // that text as it is; a returned value would first be made into a script
  // string in this process and copied several times more on its way, which
  // for a whole work's load (megabytes) took more than half the round trip.
  // Turned into an object here instead, its keys would also lose their order.
  webkit_script_message_reply_return_error_message(reply, envelope.c_str());
}

Result<CommandCall, std::string> read_posted_call(JSCValue* message,
                                                  WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(message)) return Err(std::string("the call is not a text"));
  GCharPtr text(jsc_value_to_string(message));
  auto call = read_call_text(text ? std::string_view(text.get()) : std::string_view());
  if (!call) return call;
  call->responder = std::make_unique<ReplyResponder>(reply);
  return call;
}

}  // namespace quillmar::platform
