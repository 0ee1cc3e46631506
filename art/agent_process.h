#pragma once

// Running the agent as a child process with a bound on how long it may take.

#include <chrono>
#include <cstddef>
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

// How many characters of the agent's error stream a failed run says.
inline constexpr std::size_t kErrorTailLength = 400;

struct AgentExited {
  int exit_code = 0;  // 128 + the signal's number when a signal ended it
  // The last kErrorTailLength characters of the error stream, read as UTF-8
  // with each ill-formed sequence replaced by U+FFFD (the whole when shorter).
  std::string error_tail;
};
struct AgentTimedOut {};
struct AgentNotStarted {};
// The program is ending and ended the agent (end_agent_groups).
struct AgentStopped {};
using AgentEnd = std::variant<AgentExited, AgentTimedOut, AgentNotStarted, AgentStopped>;

// Both runs start the command in a process group of its own and end the whole
// group (SIGKILL) when they end, so nothing the agent started outlives its run:
// not at the time-out, not on a failure, not after the agent exits. While a
// run lasts its group is among those end_agent_groups ends, and a guard
// process, started with the first agent, ends it should the program be killed
// outright. Neither returns while its agent lives.

// Starts the command with three pipes, writes the input whole and closes the
// child's standard input, drains standard output (discarded) and standard error
// together (keeping only the tail said on failure), then waits for the exit.
// The draining ends soon after the agent exits even when something it started
// still holds its output open.
Result<AgentEnd, ArtIoError> run_with_input(const AgentCommand& command, std::string_view input,
                                            std::chrono::milliseconds limit);

// Starts the command with its output discarded and standard input inherited;
// true when it exits with code 0 within the limit.
bool run_quietly(const AgentCommand& command, std::chrono::milliseconds limit);

// Ends the process group of every agent that runs now, and of every agent
// started from now on as soon as it starts: for the program's end. The runs
// answer AgentStopped. Waits up to a second for them to let their agents go,
// so that none is still working while the program ends. Any thread, any
// number of times.
void end_agent_groups();

// Starts the guard that ends the agents' groups should the program be killed
// outright, unless it runs already; the first agent starts it otherwise. Best
// called early: the guard is a fork of the program, and forked before the
// window fills memory it shares little of it.
void start_agent_guard();

// The program's own environment without the agent's API keys.
std::vector<std::string> environment_without_api_keys();

}  // namespace quillmar::art
