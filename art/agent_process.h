#pragma once

// Running the agent as a child process with a bound on how long it may take.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "art/generate.h"
#include "base/result.h"

namespace quillmar::art {

struct AgentCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;                   // after the program itself
  std::optional<std::filesystem::path> working_folder;  // inherited when absent
  std::optional<std::vector<std::string>> environment;  // "NAME=value"; inherited when absent
};

struct AgentExited {
  int exit_code = 0;  // 128 + the signal's number when a signal ended it
  std::string error_stream;
};
struct AgentTimedOut {};
struct AgentNotStarted {};
using AgentEnd = std::variant<AgentExited, AgentTimedOut, AgentNotStarted>;

// Starts the command with three pipes, writes the input whole and closes the
// child's standard input, drains standard output (discarded) and standard error
// together, then waits for the exit. When the limit passes first the child is
// killed. A failed write leaves the child running on its own.
Result<AgentEnd, ArtIoError> run_with_input(const AgentCommand& command, std::string_view input,
                                            std::chrono::milliseconds limit);

// Starts the command with its output discarded and standard input inherited;
// true when it exits with code 0 within the limit (killed otherwise).
bool run_quietly(const AgentCommand& command, std::chrono::milliseconds limit);

// The program's own environment without the agent's API keys.
std::vector<std::string> environment_without_api_keys();

}  // namespace quillmar::art
