#pragma once

// Answers one page call through its WebKit script-message reply. The answer
// is an envelope ({"ok": value} or {"err": value}) that the injected bridge
// script unwraps, so that a rejection can carry any JSON value.

#include <webkit/webkit.h>

#include <optional>

#include "base/glib_ptr.h"
#include "src/platform/command_bridge.h"
#include "src/platform/thread_check.h"

namespace quillmar::platform {

class ReplyResponder final : public Responder {
 public:
  // Takes its own references to `reply` and `context`. Use on the main thread only.
  ReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ReplyResponder() override;
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  void resolve_text(std::string json_text) override;
  void reject_text(std::string json_text) override;

 private:
  void answer(const char* tag, const std::string& json_text);
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
  ThreadCheck main_thread_;
};

// Decodes what the bridge script posted ({command, args}, or {command, bytes}
// for raw-byte arguments) into a call with a responder for `reply`. Nothing
// when the message has no command text or its bytes are not byte values.
std::optional<CommandCall> read_posted_call(JSCValue* message, WebKitScriptMessageReply* reply);

}  // namespace quillmar::platform
