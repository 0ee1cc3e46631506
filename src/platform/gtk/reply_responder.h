#pragma once

// Answers one page call through its WebKit script-message reply. The answer
// is the JSON text of an envelope ({"ok": value} or {"err": value}) that the
// injected bridge script parses and unwraps, so that a rejection can carry any
// JSON value and every object keeps its key order.

#include <webkit/webkit.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/glib_ptr.h"
#include "base/result.h"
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
  void answer(const char* tag, std::string json_text);
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
  ThreadCheck main_thread_;
};

// read_call_text on a posted message, with a responder for `reply`.
Result<CommandCall, std::string> read_posted_call(JSCValue* message,
                                                  WebKitScriptMessageReply* reply);

// Answers `reply` with the envelope's JSON text, which the bridge parses.
void reply_with_text(WebKitScriptMessageReply* reply, JSCContext* context,
                     std::string_view envelope);

}  // namespace quillmar::platform
