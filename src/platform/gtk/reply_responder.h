#pragma once

// Answers one page call through its WebKit script-message reply. The answer
// is the JSON text of an envelope ({"ok": value} or {"err": value}) that the
// injected bridge script parses and unwraps, so that a rejection can carry any
// JSON value and every object keeps its key order.

#include <webkit/webkit.h>

#include <string>

#include "base/result.h"
#include "src/platform/command_bridge.h"
#include "src/platform/thread_check.h"

namespace quillmar::platform {

class ReplyResponder final : public Responder {
 public:
  // Takes its own reference to `reply`. Use on the main thread only.
  explicit ReplyResponder(WebKitScriptMessageReply* reply);
  ~ReplyResponder() override;
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  void resolve_text(std::string json_text) override;
  void reject_text(std::string json_text) override;

 private:
  void answer(const char* tag, const std::string& json_text);
  WebKitScriptMessageReply* reply_;
  bool answered_ = false;
  ThreadCheck main_thread_;
};

// read_call_text on a posted message, with a responder for `reply`.
Result<CommandCall, std::string> read_posted_call(JSCValue* message,
                                                  WebKitScriptMessageReply* reply);

// Answers `reply` with the envelope's JSON text, which the bridge parses.
void reply_with_text(WebKitScriptMessageReply* reply, const std::string& envelope);

}  // namespace quillmar::platform
