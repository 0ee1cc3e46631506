#include "art/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quillmar::art {
namespace {

constexpr std::size_t kHugePage = 2 << 20;

int open_for_reading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

void FileBuffer::Unmap::operator()(char* data) const { ::munmap(data, size); }

// At least `size` bytes starting on a huge page, or nothing when the system has
// no memory to give.
FileBuffer::Mapping FileBuffer::map(std::size_t size) {
  if (size > SIZE_MAX / 2) return Mapping(nullptr, Unmap{0});
  const std::size_t rounded =
      (std::max<std::size_t>(size, 1) + kHugePage - 1) / kHugePage * kHugePage;
  // One huge page more than needed, so the start can be aligned to one; the
  // unaligned head and tail are given back at once.
  const std::size_t mapping_size = rounded + kHugePage;
  void* mapping =
      ::mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return Mapping(nullptr, Unmap{0});
  char* const begin = static_cast<char*>(mapping);
  const auto address = reinterpret_cast<std::uintptr_t>(mapping);
  char* const aligned = begin + ((kHugePage - address % kHugePage) % kHugePage);
  if (aligned > begin) ::munmap(begin, static_cast<std::size_t>(aligned - begin));
  char* const tail = aligned + rounded;
  if (tail < begin + mapping_size)
    ::munmap(tail, static_cast<std::size_t>(begin + mapping_size - tail));
  ::madvise(aligned, rounded, MADV_HUGEPAGE);  // only a hint; plain pages work too
  return Mapping(aligned, Unmap{rounded});
}

bool FileBuffer::grow(std::size_t capacity, std::size_t filled) {
  if (whole_ && capacity <= whole_.get_deleter().size) return true;
  Mapping larger = map(capacity);
  if (!larger) return false;
  if (filled > 0) std::memcpy(larger.get(), whole_.get(), filled);
  whole_ = std::move(larger);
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
    const std::size_t capacity = whole_.get_deleter().size;
    if (filled == capacity && !grow(capacity * 2, filled)) {
      failed = true;
      break;
    }
    const ssize_t got = ::read(fd, whole_.get() + filled, whole_.get_deleter().size - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return std::string_view(whole_.get(), filled);
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  FileBuffer buffer;
  const auto bytes = buffer.read(path);
  if (!bytes) return std::nullopt;
  return std::string(*bytes);
}

}  // namespace quillmar::art
