#include "art/probe.h"

#include "art/agent_process.h"
#include "art/generate.h"

namespace quillmar::art {

bool art_available() { return art_available(default_program_folders(), kProbeTimeLimit); }

bool art_available(const std::vector<std::filesystem::path>& program_folders,
                   std::chrono::milliseconds time_limit) {
  const auto program = find_agent_program(program_folders);
  if (!program) return false;
  // The environment and working folder stay the program's own, unlike a run.
  return run_quietly(AgentCommand{*program, {"--version"}, std::nullopt, std::nullopt}, time_limit);
}

}  // namespace quillmar::art
