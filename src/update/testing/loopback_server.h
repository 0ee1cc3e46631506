#pragma once

// A small HTTP/1.1 server on the loopback address for tests and benchmarks:
// each connection is answered by a handler that writes the raw response, so
// a test can send exactly what a faulty server would (a body cut short, no
// length, no answer at all).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillmar::update::testing {

class LoopbackServer {
 public:
  // Writes the whole response for `path` to `fd`.
  using Handler = std::function<void(const std::string& path, int fd, LoopbackServer& server)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~LoopbackServer() {
    stop();
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    for (auto& connection : connections_) connection.join();
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  // Releases every handler in wait_until_stopped, whose connections then
  // close unanswered; later connections are closed at once.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
  }

  // For a handler that never answers: returns when the server stops.
  void wait_until_stopped() {
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
  }

  int requests() const { return requests_; }

  static bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  enum class Length { kExact, kNone, kCutShort };

  // A complete response; `cut_short` announces the whole body but sends
  // only half of it before closing.
  static void respond(int fd, int status, std::string_view body, Length length = Length::kExact,
                      std::string_view content_type = "application/octet-stream") {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
    head += "Content-Type: " + std::string(content_type) + "\r\n";
    if (length != Length::kNone) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "\r\n";
    if (!send_all(fd, head)) return;
    const std::size_t sent = length == Length::kCutShort ? body.size() / 2 : body.size();
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t at = 0; at < sent; at += kPiece) {
      if (!send_all(fd, body.substr(at, std::min(kPiece, sent - at)))) return;
    }
  }

  // A body that never ends, sent as fast as the client takes it, announced
  // with `length` or with none; ends when the client has gone.
  static void endless(int fd, std::optional<std::uint64_t> length = std::nullopt) {
    std::string head = "HTTP/1.1 200 X\r\nConnection: close\r\n";
    if (length) head += "Content-Length: " + std::to_string(*length) + "\r\n";
    if (!send_all(fd, head + "\r\n")) return;
    const std::string piece(1 << 20, 'q');
    while (send_all(fd, piece)) {
    }
  }

  // Announces a body of `length` bytes and sends it one byte per `every`,
  // as a server stalling a download would: each byte resets an inactivity
  // limit. Ends early when the client has gone.
  static void trickle(int fd, std::size_t length, std::chrono::milliseconds every) {
    const std::string head =
        "HTTP/1.1 200 X\r\nConnection: close\r\nContent-Length: " + std::to_string(length) +
        "\r\n\r\n";
    if (!send_all(fd, head)) return;
    for (std::size_t sent = 0; sent < length; ++sent) {
      if (!send_all(fd, "q")) return;
      std::this_thread::sleep_for(every);
    }
  }

 private:
  void accept_loop() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(fd);
        return;
      }
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    const auto first_space = request.find(' ');
    const auto second_space = request.find(' ', first_space + 1);
    if (first_space != std::string::npos && second_space != std::string::npos) {
      ++requests_;
      handler_(request.substr(first_space + 1, second_space - first_space - 1), fd, *this);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace quillmar::update::testing
