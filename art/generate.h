#pragma once

// One blocking generation run through the Codex command-line agent.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/art_request.h"
#include "base/result.h"

namespace quillmar::art {

// An input/output failure of a run: a folder that cannot be created, a prompt
// that cannot be written, streams that cannot be read, a child that cannot be
// waited for, an image that cannot be stored. Its text is the system's message
// followed by its error number, or GLib's description where GLib did the work.
struct ArtIoError {
  std::string message;
};

// How long a generation run may take before the agent is stopped and the run is
// answered as "died".
inline constexpr std::chrono::milliseconds kGenerationTimeLimit = std::chrono::minutes(20);

// Where the agent program is looked for, and how long a run may take.
struct AgentLaunch {
  std::vector<std::filesystem::path> program_folders;
  std::chrono::milliseconds time_limit = kGenerationTimeLimit;
};

// The running executable's own folder, then the absolute folders of PATH.
std::vector<std::filesystem::path> default_program_folders();

// The first executable regular file named "codex" in the folders, in order.
std::optional<std::filesystem::path> find_agent_program(
    const std::vector<std::filesystem::path>& folders);

// The arguments after the program: exec, the sandbox, the model, the references
// and "-" for a prompt on standard input.
std::vector<std::string> agent_arguments(const ArtRequest& request);

// Runs the agent on the request and answers what it produced. Blocks for the
// whole run.
Result<ArtOutcome, ArtIoError> generate_art(ArtRequest request);
Result<ArtOutcome, ArtIoError> generate_art(ArtRequest request, const AgentLaunch& launch);

// SHA-256 of the bytes as 64 lowercase hexadecimal digits; names stored art.
std::string sha256_hex(std::string_view bytes);

}  // namespace quillmar::art
