#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::art {

// Writable memory mapped straight from the system in huge pages where it can
// be: filling tens of megabytes page by page costs more than reading them.
class MappedBytes {
 public:
  MappedBytes() = default;
  ~MappedBytes();
  MappedBytes(MappedBytes&& other) noexcept;
  MappedBytes& operator=(MappedBytes&& other) noexcept;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;

  // At least `size` bytes, or nothing when the system has no memory to give.
  static std::optional<MappedBytes> allocate(std::size_t size);

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Reads whole files into one buffer that is kept from file to file, so a walk
// over many multi-megabyte logs allocates once.
class FileBuffer {
 public:
  // The whole file as it stands (links followed), valid until the next read;
  // nothing when it cannot be opened or read. Opened without blocking so that a
  // pipe or device named like a regular file cannot stall the caller.
  std::optional<std::string_view> read(const std::filesystem::path& path);

 private:
  bool grow(std::size_t capacity, std::size_t filled);

  MappedBytes whole_;
};

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace quillmar::art
