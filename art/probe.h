#pragma once

// Whether the Codex agent can be run at all.

#include <chrono>
#include <filesystem>
#include <vector>

namespace quillmar::art {

// How long "codex --version" may take before the agent counts as unavailable.
inline constexpr std::chrono::milliseconds kProbeTimeLimit = std::chrono::seconds(15);

// True exactly when "codex --version" starts and exits with code 0 within the
// limit. Its output is discarded; its environment is the program's, unchanged.
bool art_available();
bool art_available(const std::vector<std::filesystem::path>& program_folders,
                   std::chrono::milliseconds time_limit);

}  // namespace quillmar::art
