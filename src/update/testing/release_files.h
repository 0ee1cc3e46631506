#pragma once

// Release archives for tests, made by the system's tar and gzip the way the
// release script makes them: one executable named "quillmar".

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"

namespace quillmar::update::testing {

// A gzip-compressed tar archive holding `program` under `name`.
inline std::string release_archive(const std::string& program,
                                   const std::string& name = "quillmar") {
  quillmar::testing::TempDir staging;
  quillmar::testing::write_file(staging.file(name), program);
  std::filesystem::permissions(staging.file(name), std::filesystem::perms(0755));
  const auto archive = staging.file("release.tar.gz");
  const std::string command =
      "tar -czf '" + archive.string() + "' -C '" + staging.path().string() + "' '" + name + "'";
  if (std::system(command.c_str()) != 0) return {};
  return quillmar::testing::read_file(archive);
}

}  // namespace quillmar::update::testing
