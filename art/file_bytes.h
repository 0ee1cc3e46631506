#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::art {

// Reads whole files into one buffer that is kept from file to file, so a walk
// over many multi-megabyte logs allocates once. The buffer is mapped straight
// from the system in huge pages where it can be: filling tens of megabytes page
// by page costs more than reading them.
class FileBuffer {
 public:
  // The whole file as it stands (links followed), valid until the next read;
  // nothing when it cannot be opened or read. Opened without blocking so that a
  // pipe or device named like a regular file cannot stall the caller.
  std::optional<std::string_view> read(const std::filesystem::path& path);

 private:
  struct Unmap {
    std::size_t size;  // zero while nothing is mapped
    void operator()(char* data) const;
  };
  using Mapping = std::unique_ptr<char, Unmap>;

  static Mapping map(std::size_t size);
  bool grow(std::size_t capacity, std::size_t filled);

  Mapping whole_;
};

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace quillmar::art
