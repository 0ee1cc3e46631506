#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillmar::art {

// Reads files in pieces into one buffer that is kept from file to file, so a
// walk over many multi-megabyte logs allocates once. The buffer is mapped
// straight from the system in huge pages where it can be: filling tens of
// megabytes page by page costs more than reading them.
class FileBuffer {
 public:
  // Reads the file from start to end a piece at a time, holding no more of it
  // than about one line of at most `max_line` bytes and one piece, however
  // large the file or its lines are: every byte goes to
  // `on_piece` once, in order, and each line (split at line feeds, one carriage
  // return before the feed removed, a final feed making no empty line) of at
  // most `max_line` bytes goes whole to `on_line` with its offset in the file.
  // Longer lines reach `on_piece` only. False when the file cannot be opened or
  // read. Opened without blocking, so that a pipe or device named like a regular
  // file cannot stall the caller.
  using OnPiece = std::function<void(std::string_view piece)>;
  using OnLine = std::function<void(std::string_view line, std::uint64_t offset)>;
  bool read_lines(const std::filesystem::path& path, std::size_t max_line, const OnPiece& on_piece,
                  const OnLine& on_line);

  // Reads the file from its start a piece at a time, handing each to `on_piece`
  // until it answers false or the file ends. False when the file cannot be
  // opened or read.
  using WhilePiece = std::function<bool(std::string_view piece)>;
  bool read_pieces(const std::filesystem::path& path, const WhilePiece& on_piece);

 private:
  struct Unmap {
    std::size_t size;  // zero while nothing is mapped
    void operator()(char* data) const;
  };
  using Mapping = std::unique_ptr<char, Unmap>;

  static Mapping map(std::size_t size);
  bool grow(std::size_t capacity, std::size_t filled);

  Mapping held_;
};

// A file that holds more bytes than the reader would take; `bytes` is how many
// it was found to hold (at least).
struct FileTooLarge {
  std::uint64_t bytes;
};

// The whole regular file, or nothing when it cannot be read or is anything
// else (a folder, pipe, socket or device, also through a link); a file of
// more than `max_bytes` is refused without being read whole. Never blocks on
// a pipe or device named like a file.
Result<std::optional<std::string>, FileTooLarge> read_whole_file(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes);

// `length` bytes of the file from `offset` on, or nothing when they cannot all
// be read.
std::optional<std::string> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                           std::size_t length);

}  // namespace quillmar::art
