#pragma once

// Things that are not regular files, made under a name a reader expects a
// file at, for tests of readers that must take only regular files and never
// block: a pipe nobody writes to, a pipe holding bytes whose writer has gone,
// a socket, a link to a device and a folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace quillmar::art::testing {

class NotRegularFiles {
 public:
  enum class Kind { kIdlePipe, kPipeWithBytes, kSocket, kDeviceLink, kFolder };
  static constexpr Kind kKinds[] = {Kind::kIdlePipe, Kind::kPipeWithBytes, Kind::kSocket,
                                    Kind::kDeviceLink, Kind::kFolder};

  static const char* name(Kind kind) {
    switch (kind) {
      case Kind::kIdlePipe:
        return "a pipe nobody writes to";
      case Kind::kPipeWithBytes:
        return "a pipe holding bytes, its writer gone";
      case Kind::kSocket:
        return "a socket";
      case Kind::kDeviceLink:
        return "a link to /dev/null";
      case Kind::kFolder:
        return "a folder";
    }
    return "?";
  }

  NotRegularFiles() = default;
  ~NotRegularFiles() {
    for (const int fd : held_) ::close(fd);
  }
  NotRegularFiles(const NotRegularFiles&) = delete;
  NotRegularFiles& operator=(const NotRegularFiles&) = delete;

  // Makes `kind` at `path` (whose folder exists); fails the test when it cannot.
  void make(Kind kind, const std::filesystem::path& path) {
    switch (kind) {
      case Kind::kIdlePipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
        return;
      case Kind::kPipeWithBytes: {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
        // A reader kept open holds the bytes in the pipe after their writer
        // has gone, so a reader sees them and then the pipe's end.
        const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0) << std::strerror(errno);
        held_.push_back(reader);
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0) << std::strerror(errno);
        const ssize_t written = ::write(writer, "\x89PNG", 4);
        ::close(writer);
        ASSERT_EQ(written, 4);
        return;
      }
      case Kind::kSocket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        held_.push_back(fd);
        // Bound at a short path (a socket's path has a small limit) and
        // moved into place.
        std::string folder =
            (std::filesystem::temp_directory_path() / "quillmar-socket-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr) << std::strerror(errno);
        const std::filesystem::path bound = std::filesystem::path(folder) / "s";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(bound.native().size(), sizeof address.sun_path) << bound;
        std::strcpy(address.sun_path, bound.c_str());
        const bool listening =
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, 1) == 0;
        EXPECT_TRUE(listening) << std::strerror(errno);
        std::error_code moved;
        if (listening) std::filesystem::rename(bound, path, moved);
        EXPECT_FALSE(moved) << moved.message();
        std::filesystem::remove_all(folder, moved);
        return;
      }
      case Kind::kDeviceLink:
        std::filesystem::create_symlink("/dev/null", path);
        return;
      case Kind::kFolder:
        std::filesystem::create_directories(path);
        return;
    }
  }

 private:
  std::vector<int> held_;
};

// Runs `read` on a thread of its own. When it has not returned within a bound
// that a loaded machine meets with ease (a read that never blocks takes
// microseconds), it is stuck opening or reading the pipe at `pipe`: the pipe
// is given a writer that goes at once, so the read ends, and the test fails.
template <typename Read>
auto read_without_blocking(const std::filesystem::path& pipe, Read read) -> decltype(read()) {
  constexpr auto kBound = std::chrono::seconds(60);
  auto reading = std::async(std::launch::async, std::move(read));
  if (reading.wait_for(kBound) == std::future_status::timeout) {
    ADD_FAILURE() << "the read of " << pipe << " was still blocked after " << kBound.count()
                  << " s";
    while (reading.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }
  return reading.get();
}

}  // namespace quillmar::art::testing
