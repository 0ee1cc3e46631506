#include "art/art_request.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace quillmar::art {
namespace {

std::string json_string(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Shortest text that reads back as the same double, in plain decimal form for
// ordinary magnitudes and with ".0" on whole values (87.5, 42.0).
std::string json_number(double value) {
  char buffer[64];
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16);
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, ec == std::errc{} ? end : buffer);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string_view failure_kind_text(FailureKind kind) {
  switch (kind) {
    case FailureKind::Unavailable:
      return "unavailable";
    case FailureKind::NoRecord:
      return "no-record";
    case FailureKind::Refused:
      return "refused";
    case FailureKind::Died:
      return "died";
    case FailureKind::NoTool:
      return "no-tool";
  }
  return "died";
}

std::string outcome_json(const ArtOutcome& outcome) {
  if (const auto* generated = std::get_if<Generated>(&outcome)) {
    return R"({"ok":"true","sha256":)" + json_string(generated->sha256) + R"(,"bytes":)" +
           std::to_string(generated->bytes) + "}";
  }
  const auto& failed = std::get<NotGenerated>(outcome);
  const bool has_limit = failed.limit_percent && std::isfinite(*failed.limit_percent);
  return R"({"ok":"false","kind":)" + json_string(std::string(failure_kind_text(failed.kind))) +
         R"(,"said":)" + json_string(failed.said) + R"(,"limit_percent":)" +
         (has_limit ? json_number(*failed.limit_percent) : "null") + "}";
}

}  // namespace quillmar::art
