#pragma once

// The one copy of a downloaded archive in memory, in its own mapping. Large
// pages are asked for, since touching 50 MB in small pages for the first
// time costs more than receiving it; growing without an announced length
// moves the mapping instead of copying it, so the archive is never held
// twice.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmar::update {

class ReleaseBytes {
 public:
  ReleaseBytes() = default;
  ~ReleaseBytes();
  ReleaseBytes(ReleaseBytes&& other) noexcept;
  ReleaseBytes& operator=(ReleaseBytes&& other) noexcept;
  ReleaseBytes(const ReleaseBytes&) = delete;
  ReleaseBytes& operator=(const ReleaseBytes&) = delete;

  // Room for `capacity` bytes in all; false when memory is short.
  bool reserve(std::size_t capacity);
  bool append(std::span<const std::uint8_t> bytes);

  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace quillmar::update
