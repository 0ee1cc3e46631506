#include "src/update/release.h"

#include <glib.h>

#include <vector>

#include "config/app_context.h"
#include "src/update/minisign.h"

namespace quillmar::update {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::optional<std::string> text_field(const nlohmann::json& answer, const char* key) {
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::string> decode_base64_text(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

Err<std::string> malformed(std::string_view why) {
  return Err("更新サーバーの応答が読めません: " + std::string(why));
}

}  // namespace

std::string_view build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
#error "name this architecture for the update server"
#endif
}

std::string endpoint_url(std::string_view url_template, std::string_view target,
                         std::string_view arch, std::string_view current_version) {
  std::string url(url_template);
  replace_all(url, "{{target}}", target);
  replace_all(url, "{{arch}}", arch);
  replace_all(url, "{{current_version}}", current_version);
  return url;
}

Result<Unit, std::string> check_fetch_url(std::string_view url, bool allow_loopback_http) {
  const std::string text(url);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return Err("アドレスとして読めません: " + text);
  const std::string scheme = g_uri_get_scheme(parsed);
  const char* host_text = g_uri_get_host(parsed);
  const std::string host = host_text == nullptr ? "" : host_text;
  g_uri_unref(parsed);
  if (scheme == "https" && !host.empty()) return Unit{};
  const bool loopback = host == "127.0.0.1" || host == "::1" || host == "localhost";
  if (scheme == "http" && allow_loopback_http && loopback) return Unit{};
  return Err("更新は HTTPS でだけ取得します: " + text);
}

Result<std::optional<Release>, std::string> read_release_answer(std::string_view body,
                                                                std::string_view current_version) {
  const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded() || !answer.is_object()) return malformed("JSON のオブジェクトではない");
  const auto version = text_field(answer, "version");
  if (!version) return malformed("version がない");
  const auto offered = config::parse_semver(*version);
  if (!offered) return malformed("version が版の形式ではない: " + *version);
  const auto current = config::parse_semver(current_version);
  if (!current) return malformed("現在の版が読めない: " + std::string(current_version));
  const auto as_tuple = [](const config::SemVer& v) {
    return std::tuple(v.major, v.minor, v.patch);
  };
  if (as_tuple(*offered) <= as_tuple(*current)) return std::optional<Release>();

  const auto url = text_field(answer, "url");
  if (!url || url->empty()) return malformed("url がない");
  const auto signature_base64 = text_field(answer, "signature");
  if (!signature_base64) return malformed("signature がない");
  auto signature = decode_base64_text(*signature_base64);
  if (!signature) return malformed("signature が base64 ではない");
  return std::optional<Release>(Release{
      .version = *version,
      .current_version = std::string(current_version),
      .date = text_field(answer, "pub_date"),
      .body = text_field(answer, "notes"),
      .url = *url,
      .signature = std::move(*signature),
      .raw_json = answer,
  });
}

}  // namespace quillmar::update
