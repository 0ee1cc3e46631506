// The HTTP client on libsoup 3, with TLS through glib-networking and the
// system's certificate store. A session is made per request on the calling
// thread, since a libsoup session belongs to the thread that made it.

#include <libsoup/soup.h>

#include <array>
#include <memory>

#include "base/glib_ptr.h"
#include "src/platform/http_client.h"

namespace quillmar::platform {

namespace {

// The hop counter stops at this value, so up to five redirects are followed and a sixth redirect
// response ends the fetch with an error.
constexpr int kMaxRedirects = 5;
// Each read asks for at most this many bytes, so `on_chunk` never sees a larger span.
constexpr std::size_t kChunk = 256 * 1024;

// Takes ownership of `error` and frees it; a null error gives the text "unknown error".
std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

class SoupHttpClient final : public HttpClient {
 public:
  Result<Unit, std::string> fetch(
      const HttpGet& get, const std::function<void(const HttpHead&)>& on_head,
      const std::function<bool(std::span<const std::uint8_t>)>& on_chunk) override {
    // The cancel callback holds its own copy of this pointer, so the cancellable lives as long as
    // that callback and not only as long as this call.
    std::shared_ptr<GCancellable> cancellable(g_cancellable_new(), g_object_unref);
    if (get.cancel) {
      get.cancel->on_cancel([cancellable] { g_cancellable_cancel(cancellable.get()); });
    }
    auto result = run(get, cancellable.get(), on_head, on_chunk);
    if (get.cancel) get.cancel->clear();
    return result;
  }

 private:
  static Result<Unit, std::string> run(
      const HttpGet& get, GCancellable* cancellable,
      const std::function<void(const HttpHead&)>& on_head,
      const std::function<bool(std::span<const std::uint8_t>)>& on_chunk) {
    // The session's timeout is the count of `get.inactivity`, which libsoup reads as seconds.
    GObjectPtr<SoupSession> session(
        soup_session_new_with_options("timeout", static_cast<guint>(get.inactivity.count()),
                                      "user-agent", get.user_agent.c_str(), nullptr));
    std::string url = get.url;
    // Each pass sends one request. `allow_url` is checked before every send, the first address
    // included, so a redirect cannot lead to an address it refuses.
    for (int hop = 0;; ++hop) {
      if (get.allow_url) {
        if (auto allowed = get.allow_url(url); !allowed) return Err(allowed.error());
      }
      GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
      if (!message) return Err("not an address: " + url);
      // Redirects are followed here, so that every hop passes `allow_url`.
      soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
      GError* error = nullptr;
      GObjectPtr<GInputStream> body(
          soup_session_send(session.get(), message.get(), cancellable, &error));
      // A failed send, such as a refused connection or a cancel, ends the fetch with the GError's
      // message.
      if (!body) return Err(take_error(error));
      const int status = static_cast<int>(soup_message_get_status(message.get()));
      SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
      if (SOUP_STATUS_IS_REDIRECTION(status)) {
        const char* location = soup_message_headers_get_one(headers, "Location");
        if (location == nullptr || hop >= kMaxRedirects) {
          return Err("too many or broken redirects at " + url);
        }
        GError* resolve_error = nullptr;
        // A Location header may be relative; it is resolved against the address that answered.
        gchar* next =
            g_uri_resolve_relative(url.c_str(), location, G_URI_FLAGS_NONE, &resolve_error);
        if (next == nullptr) return Err(take_error(resolve_error));
        url = next;
        g_free(next);
        // The redirect's own body is not read; it is closed before the next hop.
        g_input_stream_close(body.get(), nullptr, nullptr);
        continue;
      }
      HttpHead head{status, std::nullopt};
      // Only a declared Content-Length is recorded; a chunked or connection-delimited body leaves
      // `content_length` empty and skips the length check in `read_body`.
      if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
        head.content_length =
            static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
      }
      on_head(head);
      // `on_head` runs once, for the first response that is not a redirect, and before any chunk
      // is passed on.
      return read_body(body.get(), cancellable, head, on_chunk);
    }
  }

  static Result<Unit, std::string> read_body(
      GInputStream* body, GCancellable* cancellable, const HttpHead& head,
      const std::function<bool(std::span<const std::uint8_t>)>& on_chunk) {
    // The 256 KiB buffer is allocated on the heap rather than on the stack.
    auto buffer = std::make_unique<std::array<std::uint8_t, kChunk>>();
    std::uint64_t received = 0;
    for (;;) {
      GError* error = nullptr;
      const gssize read =
          g_input_stream_read(body, buffer->data(), buffer->size(), cancellable, &error);
      if (read < 0) return Err(take_error(error));
      if (read == 0) break;
      received += static_cast<std::uint64_t>(read);
      // When `on_chunk` returns false, reading stops and the fetch counts as a success, without
      // the length check.
      if (!on_chunk(
              std::span<const std::uint8_t>(buffer->data(), static_cast<std::size_t>(read)))) {
        return Unit{};
      }
    }
    // A body that ends early is an error: for example, 100 of 200 declared bytes gives "the
    // connection ended after 100 of 200 bytes".
    if (head.content_length && received != *head.content_length) {
      return Err("the connection ended after " + std::to_string(received) + " of " +
                 std::to_string(*head.content_length) + " bytes");
    }
    return Unit{};
  }
};

}  // namespace

std::shared_ptr<HttpClient> make_http_client() { return std::make_shared<SoupHttpClient>(); }

}  // namespace quillmar::platform
