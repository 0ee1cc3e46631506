/*
 * Holds a downloaded archive in one private anonymous mapping that this object alone owns and
 * unmaps. Capacity is always a multiple of 2 MiB. Growing goes through mremap, which may move the
 * pages rather than copy them. A move hands the mapping over and leaves the source empty.
 */
#include "src/update/release_bytes.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace quillmar::update {

namespace {

// 2 << 20 is 2 MiB.
constexpr std::size_t kHugePage = 2u << 20;

// Rounds up to a whole number of 2 MiB units: 3 MB becomes 4 MiB, and an exact multiple stays as
// it is.
std::size_t round_up(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

ReleaseBytes::~ReleaseBytes() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

ReleaseBytes::ReleaseBytes(ReleaseBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ReleaseBytes& ReleaseBytes::operator=(ReleaseBytes&& other) noexcept {
  if (this != &other) {
    // The mapping this object already holds is released first, since after the exchange nothing
    // refers to it.
    if (data_ != nullptr) ::munmap(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool ReleaseBytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  // A request for zero bytes never gets here, because it is at most the current capacity.
  const std::size_t rounded = round_up(capacity);
  void* mapped = data_ == nullptr ? ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : ::mremap(data_, capacity_, rounded, MREMAP_MAYMOVE);
  if (mapped == MAP_FAILED) return false;
  ::madvise(mapped, rounded, MADV_HUGEPAGE);  // advice only; small pages work too
  data_ = static_cast<std::uint8_t*>(mapped);
  capacity_ = rounded;
  return true;
}

bool ReleaseBytes::append(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  // Capacity at least doubles each time, so many small appends need few remaps. The first append
  // of 100 bytes reserves max(0, 100), which rounds up to 2 MiB.
  if (size_ + bytes.size() > capacity_ && !reserve(std::max(capacity_ * 2, size_ + bytes.size()))) {
    return false;
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  return true;
}

}  // namespace quillmar::update
