/*
 * Builds the folders to search for the agent and finds it there: the running program's own folder
 * comes first, then each absolute PATH entry in order, and the first "codex" that is a regular,
 * executable file wins.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "art/generate.h"

namespace quillmar::art {

std::vector<std::filesystem::path> default_program_folders() {
  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  // When the link cannot be read, the program's folder is simply not searched.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(executable.parent_path());
  const char* path_variable = std::getenv("PATH");
  std::string_view rest = path_variable ? path_variable : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    // Empty and relative entries would name the current folder, which the
    // lookup deliberately leaves out.
    if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    // A trailing colon empties the rest and ends the loop, so "/a:" yields only /a.
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

std::optional<std::filesystem::path> find_agent_program(
    const std::vector<std::filesystem::path>& folders) {
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path candidate = folder / "codex";
    // stat follows links, so a link to an executable file is accepted, while a folder named codex
    // fails S_ISREG.
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace quillmar::art
