#pragma once

// A blocking HTTP GET for work threads: the body is handed over in chunks as
// it arrives, so a large download is never buffered by the client. The
// platform back end uses the system's HTTP library and its TLS checks, which
// nothing here can turn off.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace quillmar::platform {

// Lets another thread stop a request; thread-safe, shared by both sides.
class CancelSignal {
 public:
  void cancel();
  bool cancelled() const;
  // Runs `stop` on cancellation (at once when already cancelled). One
  // handler at a time; `clear` removes it before what it refers to goes.
  void on_cancel(std::function<void()> stop);
  void clear();

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::function<void()> stop_;
};

struct HttpHead {
  int status = 0;
  // Only when the server announced the body's length.
  std::optional<std::uint64_t> content_length;
};

struct HttpGet {
  std::string url;
  std::string user_agent;
  // The request fails when nothing arrives for this long.
  std::chrono::seconds inactivity{30};
  // Asked before every address fetched, redirects included; an error stops
  // the request with that text.
  std::function<Result<Unit, std::string>(const std::string& url)> allow_url;
  std::shared_ptr<CancelSignal> cancel;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Fetches `get.url`, following redirects. `on_head` sees the final
  // status; `on_chunk` each piece of the body in order and may return false
  // to stop. Fails with a description on a network, TLS or protocol error
  // and on a body shorter than announced.
  virtual Result<Unit, std::string> fetch(
      const HttpGet& get, const std::function<void(const HttpHead&)>& on_head,
      const std::function<bool(std::span<const std::uint8_t>)>& on_chunk) = 0;
};

// The platform's client.
std::shared_ptr<HttpClient> make_http_client();

}  // namespace quillmar::platform
