#pragma once

// The art commands. quil_art_read runs on the main thread; quil_art_generate
// and quil_art_available take their arguments and do their work on the
// blocking pool and answer on the main thread.

#include <filesystem>
#include <string>
#include <vector>

#include "src/commands/invocation.h"

namespace quillmar::commands {

void quil_art_read(Invocation& call);
void quil_art_generate(Invocation& call);
void quil_art_available(Invocation& call);

// The stored-art files that the reference names denote: for each name that is
// a stored-art name (64 hexadecimal digits) and whose file's metadata can be
// read (links followed), art_dir/<name>.png, in order. Other names are
// dropped silently, so no name can reach outside the art folder.
std::vector<std::filesystem::path> resolve_art_refs(const std::filesystem::path& art_dir,
                                                    const std::vector<std::string>& refs);

}  // namespace quillmar::commands
