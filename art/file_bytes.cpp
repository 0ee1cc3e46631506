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
// How much is read at a time: large enough that the calls cost little beside
// the search, small enough to stay in the cache.
constexpr std::size_t kPiece = 4 << 20;

int open_for_reading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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
  if (held_ && capacity <= held_.get_deleter().size) return true;
  Mapping larger = map(capacity);
  if (!larger) return false;
  if (filled > 0) std::memcpy(larger.get(), held_.get(), filled);
  held_ = std::move(larger);
  return true;
}

bool FileBuffer::read_lines(const std::filesystem::path& path, std::size_t max_line,
                            const OnPiece& on_piece, const OnLine& on_line) {
  const Descriptor fd(open_for_reading(path));
  if (fd.get() < 0) return false;
  // Room for the longest line kept and one piece after it, so a line that may
  // still be kept always leaves space to read on.
  const std::size_t most = max_line > SIZE_MAX - kPiece ? SIZE_MAX : max_line + kPiece;
  if (!grow(std::min(kPiece, most), 0)) return false;
  std::size_t filled = 0;     // bytes held: the start of the current line
  std::uint64_t held_at = 0;  // the file offset of the first byte held
  bool passing_over = false;  // inside a line too long to keep
  for (;;) {
    std::size_t capacity = held_.get_deleter().size;
    if (filled == capacity) {
      if (!grow(std::min(capacity > most / 2 ? most : capacity * 2, most), filled)) return false;
      capacity = held_.get_deleter().size;
    }
    const ssize_t got = ::read(fd.get(), held_.get() + filled, capacity - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    const std::string_view piece(held_.get() + filled, static_cast<std::size_t>(got));
    on_piece(piece);
    const char* const data = held_.get();
    const std::size_t end = filled + static_cast<std::size_t>(got);
    std::size_t line_start = 0;
    std::size_t scan = filled;
    while (const void* hit = std::memchr(data + scan, '\n', end - scan)) {
      const std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      std::size_t line_end = feed;
      if (line_end > line_start && data[line_end - 1] == '\r') --line_end;
      if (!passing_over && line_end - line_start <= max_line) {
        on_line(std::string_view(data + line_start, line_end - line_start), held_at + line_start);
      }
      passing_over = false;
      line_start = scan = feed + 1;
    }
    // What is left is the start of a line that goes on in the next piece.
    // A carriage return at the end may still be the one before a feed.
    const std::size_t rest = end - line_start;
    const bool may_be_kept = rest <= max_line || (rest - max_line == 1 && data[end - 1] == '\r');
    if (!passing_over && !may_be_kept) passing_over = true;
    held_at += passing_over ? end : line_start;
    filled = passing_over ? 0 : end - line_start;
    if (filled > 0 && line_start > 0) std::memmove(held_.get(), data + line_start, filled);
  }
  if (!passing_over && filled > 0 && filled <= max_line)
    on_line(std::string_view(held_.get(), filled), held_at);
  return true;
}

bool FileBuffer::read_pieces(const std::filesystem::path& path, const WhilePiece& on_piece) {
  const Descriptor fd(open_for_reading(path));
  if (fd.get() < 0 || !grow(kPiece, 0)) return false;
  for (;;) {
    const ssize_t got = ::read(fd.get(), held_.get(), kPiece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0 || !on_piece(std::string_view(held_.get(), static_cast<std::size_t>(got)))) {
      return true;
    }
  }
}

Result<std::optional<std::string>, FileTooLarge> read_whole_file(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes) {
  const Descriptor fd(open_for_reading(path));
  if (fd.get() < 0) return std::optional<std::string>();
  struct stat info {};
  // Asked of the file opened, not of the path, so nothing can be put in its
  // place between the check and the read. A pipe, socket or device is not a
  // file's bytes, even named like one: it reads as nothing.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::optional<std::string>();
  if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    return Err(FileTooLarge{static_cast<std::uint64_t>(info.st_size)});
  }
  std::string bytes(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      // A file still growing, or one whose recorded size says nothing.
      if (filled > max_bytes) return Err(FileTooLarge{filled});
      bytes.resize(
          std::min<std::uint64_t>(std::max<std::size_t>(filled * 2, kPiece), max_bytes + 1));
    }
    const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::optional<std::string>();
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > max_bytes) return Err(FileTooLarge{filled});
  bytes.resize(filled);
  return std::optional<std::string>(std::move(bytes));
}

std::optional<std::string> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                           std::size_t length) {
  const Descriptor fd(open_for_reading(path));
  if (fd.get() < 0) return std::nullopt;
  std::string bytes(length, '\0');
  std::size_t filled = 0;
  while (filled < length) {
    const ssize_t got = ::pread(fd.get(), bytes.data() + filled, length - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace quillmar::art
