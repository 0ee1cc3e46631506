#include "art/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quillmar::art {
namespace {

constexpr std::size_t kHugePage = 2 << 20;

int open_for_reading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

std::optional<MappedBytes> MappedBytes::allocate(std::size_t size) {
  if (size > SIZE_MAX / 2) return std::nullopt;
  const std::size_t rounded =
      (std::max<std::size_t>(size, 1) + kHugePage - 1) / kHugePage * kHugePage;
  // One huge page more than needed, so the start can be aligned to one.
  const std::size_t mapping_size = rounded + kHugePage;
  void* mapping =
      ::mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return std::nullopt;
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  char* aligned = reinterpret_cast<char*>((address + kHugePage - 1) / kHugePage * kHugePage);
  ::madvise(aligned, rounded, MADV_HUGEPAGE);  // only a hint; plain pages work too
  MappedBytes bytes;
  bytes.mapping_ = mapping;
  bytes.mapping_size_ = mapping_size;
  bytes.data_ = aligned;
  bytes.size_ = rounded;
  return bytes;
}

MappedBytes::~MappedBytes() {
  if (mapping_) ::munmap(mapping_, mapping_size_);
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mapping_size_(std::exchange(other.mapping_size_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
  if (this != &other) {
    if (mapping_) ::munmap(mapping_, mapping_size_);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapping_size_ = std::exchange(other.mapping_size_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool FileBuffer::grow(std::size_t capacity, std::size_t filled) {
  if (capacity <= whole_.size()) return true;
  auto larger = MappedBytes::allocate(capacity);
  if (!larger) return false;
  if (filled > 0) std::memcpy(larger->data(), whole_.data(), filled);
  whole_ = std::move(*larger);
  return true;
}

std::optional<std::string_view> FileBuffer::read(const std::filesystem::path& path) {
  const int fd = open_for_reading(path);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::size_t expected = 0;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    expected = static_cast<std::size_t>(info.st_size);
  }
  // One byte more than the size, so that the read that finds the end of the
  // file needs no larger buffer; a file still growing gets a larger one.
  bool failed = !grow(expected + 1, 0);
  std::size_t filled = 0;
  while (!failed) {
    if (filled == whole_.size() && !grow(whole_.size() * 2, filled)) {
      failed = true;
      break;
    }
    const ssize_t got = ::read(fd, whole_.data() + filled, whole_.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return std::string_view(whole_.data(), filled);
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  FileBuffer buffer;
  const auto bytes = buffer.read(path);
  if (!bytes) return std::nullopt;
  return std::string(*bytes);
}

}  // namespace quillmar::art
