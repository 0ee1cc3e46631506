/*
 * Checks a model name before it follows "-m", maps each failure kind to its text, and writes a
 * run's outcome as compact JSON. Every string in that JSON goes through json_string, so bytes from
 * the agent or its session log never make the writing throw.
 */
#include "art/art_request.h"

#include <nlohmann/json.hpp>

#include "base/json_number.h"

namespace quillmar::art {
namespace {

std::string json_string(const std::string& text) {
  // Indent -1 gives one line; ensure_ascii false keeps non-ASCII as raw UTF-8; the replace handler
  // puts U+FFFD where bytes are invalid instead of throwing.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<std::string> model_name_problem(std::string_view model) {
  if (model.empty()) return "the model name is empty";
  // For example "-x" is refused here, since the agent would read it as an option.
  if (model.front() == '-') return "the model name begins with \"-\", as the agent's options do";
  if (model.find('\0') != std::string_view::npos) return "the model name holds a NUL character";
  // Line breaks: LF, VT, FF, CR, NEL, LS and PS.
  for (std::string_view line_break :
       {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    if (model.find(line_break) != std::string_view::npos) {
      return "the model name holds a line break";
    }
  }
  return std::nullopt;
}

std::string_view failure_kind_text(FailureKind kind) {
  switch (kind) {
    case FailureKind::kUnavailable:
      return "unavailable";
    case FailureKind::kNoRecord:
      return "no-record";
    case FailureKind::kRefused:
      return "refused";
    case FailureKind::kDied:
      return "died";
    case FailureKind::kNoTool:
      return "no-tool";
  }
  // Reached only by a value outside the listed enumerators, such as an integer cast to
  // FailureKind.
  return "died";
}

std::string outcome_json(const ArtOutcome& outcome) {
  if (const auto* generated = std::get_if<Generated>(&outcome)) {
    return R"({"ok":"true","sha256":)" + json_string(generated->sha256) + R"(,"bytes":)" +
           std::to_string(generated->bytes) + "}";
  }
  const auto& failed = std::get<NotGenerated>(outcome);
  // A limit that is absent or not finite is written as null.
  std::string limit = "null";
  if (failed.limit_percent) {
    limit.clear();
    append_json_double(*failed.limit_percent, limit);
  }
  return R"({"ok":"false","kind":)" + json_string(std::string(failure_kind_text(failed.kind))) +
         R"(,"said":)" + json_string(failed.said) + R"(,"limit_percent":)" + limit + "}";
}

}  // namespace quillmar::art
