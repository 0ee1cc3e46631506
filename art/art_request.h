#pragma once

// The two records that cross between the art command and an agent run: one
// generation job, and what the run found.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmar::art {

// One generation job. No field is checked for form: an empty prompt or mark is
// passed on as it is.
struct ArtRequest {
  std::string prompt;                       // written to the agent's standard input as is
  std::string mark;                         // identifies the run's session log
  std::vector<std::filesystem::path> refs;  // reference images, one "-i" each
  std::filesystem::path sessions_dir;       // where the agent's session logs are searched
  std::filesystem::path work_dir;           // the agent's working folder
  std::filesystem::path art_dir;            // where a found image is stored
  std::optional<std::string> model;         // "-m" and the name, only when present
};

// Why `model` cannot be handed to the agent as the argument after "-m", or
// nothing when it can: it must not be empty, begin with "-" (the agent would
// take it for an option of its own), or hold a NUL or a line break.
std::optional<std::string> model_name_problem(std::string_view model);

// Why a run gave no image.
enum class FailureKind { kUnavailable, kNoRecord, kRefused, kDied, kNoTool };

// "unavailable", "no-record", "refused", "died" or "no-tool".
std::string_view failure_kind_text(FailureKind kind);

struct Generated {
  std::string sha256;  // 64 lowercase hexadecimal digits; the file is art_dir/<sha256>.png
  std::uint64_t bytes = 0;

  friend bool operator==(const Generated&, const Generated&) = default;
};

struct NotGenerated {
  FailureKind kind = FailureKind::kUnavailable;
  std::string said;                     // the agent's last message, or its error stream's tail
  std::optional<double> limit_percent;  // largest rate-limit usage seen in the session log

  friend bool operator==(const NotGenerated&, const NotGenerated&) = default;
};

using ArtOutcome = std::variant<Generated, NotGenerated>;

// The compact JSON object the page receives, keys in a fixed order, with "ok"
// as the string "true" or "false". Never fails: text that is not valid UTF-8
// is written with U+FFFD in place of the bad bytes.
std::string outcome_json(const ArtOutcome& outcome);

}  // namespace quillmar::art
