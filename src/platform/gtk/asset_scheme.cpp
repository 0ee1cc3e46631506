/*
 * Serves embedded files to WebKit through a custom URI scheme. `register_asset_scheme` hands
 * WebKit a heap SchemeState holding the host and the lookup, and WebKit deletes it through the
 * destroy callback. For each request, `serve` checks it runs on the owning thread, maps the URI to
 * an asset path with `asset_path`, and answers either with a not-found error or with a 200
 * response that streams the asset's bytes.
 */
#include "src/platform/gtk/asset_scheme.h"

#include <optional>
#include <string>

#include "base/glib_ptr.h"
#include "src/platform/thread_check.h"

namespace quillmar::platform {

namespace {

struct SchemeState {
  std::string host;
  AssetLookup assets;
  ThreadCheck main_thread;  // WebKit asks for files on the main thread only
};

// The asset path of a request, or nothing when it is not addressed to `host`.
std::optional<std::string> asset_path(const char* uri, const std::string& host) {
  // The path is kept percent-encoded here and unescaped below, so escapes are undone exactly once.
  const GUriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_ENCODED_PATH, nullptr));
  if (parsed == nullptr) return std::nullopt;
  const char* parsed_host = g_uri_get_host(parsed.get());
  // A request for any other host is treated like a missing file.
  if (parsed_host == nullptr || host != parsed_host) return std::nullopt;
  const GCharPtr decoded(g_uri_unescape_string(g_uri_get_path(parsed.get()), nullptr));
  // An escape that g_uri_unescape_string cannot undo yields null, which also ends in "not found".
  if (decoded == nullptr) return std::nullopt;
  return *decoded == '\0' ? std::string("/") : std::string(decoded.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* state = static_cast<const SchemeState*>(data);
  state->main_thread.assert_on_own_thread();
  const auto path = asset_path(webkit_uri_scheme_request_get_uri(request), state->host);
  auto asset = path ? state->assets(*path) : std::nullopt;
  if (!asset) {
    const GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file at %s",
                                      webkit_uri_scheme_request_get_uri(request)));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The vector moves to the heap and is freed only by the GBytes free function, because the stream
  // and the response may read the bytes after serve returns.
  auto* bytes_owner = new std::vector<std::uint8_t>(std::move(asset->bytes));
  const GBytesPtr bytes(g_bytes_new_with_free_func(
      bytes_owner->data(), bytes_owner->size(),
      [](gpointer owner) { delete static_cast<std::vector<std::uint8_t>*>(owner); }, bytes_owner));
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const char* scheme, const char* host,
                           AssetLookup assets) {
  // The host is copied into a std::string, so the caller's C string need not outlive this call.
  auto* state = new SchemeState{host, std::move(assets), {}};
  webkit_web_context_register_uri_scheme(
      context, scheme, serve, state, [](gpointer data) { delete static_cast<SchemeState*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Registering the scheme as secure and CORS-enabled lets the page behave as it would on an https
  // origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace quillmar::platform
