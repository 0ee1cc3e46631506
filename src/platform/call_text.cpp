/*
 * Reads the page's call text into a CommandCall and wraps an answer's JSON in a one-key envelope.
 * read_call_text checks the size first, then the nesting depth, and only then parses without
 * exceptions. The body is chosen in this order: Base64 "bytes", else "args", else an empty object.
 * answer_text rewrites invalid UTF-8 before wrapping.
 */
#include "src/platform/call_text.h"

#include <glib.h>

#include <memory>

#include "base/glib_ptr.h"
#include "base/json_depth.h"
#include "base/utf8.h"

namespace quillmar::platform {

namespace {

// Accepts only a length that is a multiple of 4, letters, digits, '+' and '/', and at most two '='
// at the very end. "QQ==" passes, and "Q=Q=" fails at the Q after the padding. Empty text passes.
bool is_base64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return false;  // padding only at the end
    if (!g_ascii_isalnum(c) && c != '+' && c != '/') return false;
  }
  return padding <= 2;
}

RawBytes decode_base64(std::string_view text) {
  RawBytes bytes;
  // Empty text yields no bytes without calling glib. Otherwise the text is copied to get the NUL
  // terminator that g_base64_decode needs.
  if (text.empty()) return bytes;
  const std::string terminated(text);
  gsize length = 0;
  const std::unique_ptr<guchar, GFreeDeleter> decoded(g_base64_decode(terminated.c_str(), &length));
  bytes.assign(decoded.get(), decoded.get() + length);
  return bytes;
}

}  // namespace

Result<CommandCall, std::string> read_call_text(std::string_view text) {
  if (text.size() > kMaxMessageSize) {
    return Err("the call is " + std::to_string(text.size()) + " bytes; the shell reads at most " +
               std::to_string(kMaxMessageSize));
  }
  // The command's name and the arguments object add one level to the arguments.
  if (json_text_depth(text) > kMaxArgumentDepth + 1) {
    return Err("the arguments nest deeper than " + std::to_string(kMaxArgumentDepth) + " levels");
  }
  // On bad text this gives a discarded value rather than throwing. That value is not an object, so
  // it ends in the not-an-object error.
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return Err(std::string("the call is not a JSON object"));
  const auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string()) {
    return Err(std::string("the call names no command"));
  }
  CommandCall call;
  call.command = command->get<std::string>();
  // "bytes" takes precedence over "args" when both are present.
  if (const auto bytes = parsed.find("bytes"); bytes != parsed.end()) {
    if (!bytes->is_string() || !is_base64(bytes->get_ref<const std::string&>())) {
      return Err(std::string("the call's raw bytes are not Base64 text"));
    }
    call.body = decode_base64(bytes->get_ref<const std::string&>());
  } else if (const auto args = parsed.find("args"); args != parsed.end()) {
    call.body = std::move(*args);
  } else {
    call.body = nlohmann::json::object();
  }
  return call;
}

std::string answer_text(std::string_view tag, std::string_view json_text) {
  // Answers are as large as a whole work; they are checked in place and
  // copied once, and only a text with stray bytes is rewritten.
  std::string lossy;
  if (!is_valid_utf8(json_text)) {
    lossy = utf8_lossy(json_text);
    json_text = lossy;
  }
  std::string envelope;
  envelope.reserve(json_text.size() + tag.size() + 5);
  // For tag "ok" and text [1], this gives {"ok":[1]}. The 5 reserved bytes are the two quotes, the
  // colon and the two braces.
  envelope.append("{\"").append(tag).append("\":").append(json_text).append("}");
  return envelope;
}

}  // namespace quillmar::platform
