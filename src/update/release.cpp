/*
 * Turns the update server's unsigned JSON answer into a Release and decides what may be taken from
 * it. endpoint_url builds the request address from the configured template, and check_fetch_url
 * limits which addresses are fetched. read_release_answer rejects a malformed answer and returns
 * an empty optional when the offered version is not newer. check_signed_release then takes the
 * trusted comment that verify_signature yields and requires it to name the offered version, this
 * target and this architecture, and a version newer than the running one.
 */
#include "src/update/release.h"

#include <glib.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "config/app_context.h"
#include "src/update/minisign.h"

namespace quillmar::update {

namespace {

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again and the loop always ends; for example "{{arch}}" becomes "x86_64" and the next
// search starts just past it.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// A missing key and a non-string value are treated alike, so a numeric "version" such as 2 is
// reported as missing.
std::optional<std::string> text_field(const nlohmann::json& answer, const char* key) {
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The decoded bytes may be any bytes, not only UTF-8 text; the signature file is kept as text in
// Release.
std::optional<std::string> decode_base64_text(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

Err<std::string> malformed(std::string_view why) {
  return Err("更新サーバーの応答が読めません: " + std::string(why));
}

Err<std::string> refused(std::string_view why) {
  return Err("更新を受け付けませんでした: " + std::string(why));
}

// Whether `offered` is a later version than `current`; nothing when either
// is not a version.
std::optional<bool> is_newer(std::string_view offered, std::string_view current) {
  // Only major, minor and patch are compared, as numbers and in that order: (0,1,10) against
  // (0,1,9) is newer, although "0.1.10" sorts before "0.1.9" as text.
  const auto a = config::parse_semver(offered);
  const auto b = config::parse_semver(current);
  if (!a || !b) return std::nullopt;
  return std::tuple(a->major, a->minor, a->patch) > std::tuple(b->major, b->minor, b->patch);
}

// Splits at every single space and keeps empty words: "a  b" gives "a", "", "b", and "a " gives
// "a", "". The loop runs while at <= size so that a trailing space still yields its empty word. An
// empty text gives one empty word.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= text.size();) {
    const auto end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

// Architectures not listed stop the build, so no architecture is ever reported under a wrong name.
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
  // Scheme and host are copied into strings before g_uri_unref, because the returned pointers
  // belong to the parsed GUri.
  const std::string scheme = g_uri_get_scheme(parsed);
  const char* host_text = g_uri_get_host(parsed);
  const std::string host = host_text == nullptr ? "" : host_text;
  g_uri_unref(parsed);
  if (scheme == "https" && !host.empty()) return Unit{};
  // The host must match exactly, so "127.0.0.1.example" is not loopback; an IPv6 address arrives
  // here without its brackets.
  const bool loopback = host == "127.0.0.1" || host == "::1" || host == "localhost";
  if (scheme == "http" && allow_loopback_http && loopback) return Unit{};
  return Err("更新は HTTPS でだけ取得します: " + text);
}

Result<std::optional<Release>, std::string> read_release_answer(std::string_view body,
                                                                std::string_view current_version) {
  // Parsing reports failure through is_discarded rather than by throwing.
  const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded() || !answer.is_object()) return malformed("JSON のオブジェクトではない");
  const auto version = text_field(answer, "version");
  if (!version) return malformed("version がない");
  if (!config::parse_semver(*version)) return malformed("version が版の形式ではない: " + *version);
  const auto newer = is_newer(*version, current_version);
  if (!newer) return malformed("現在の版が読めない: " + std::string(current_version));
  // Returns before url and signature are read, so an answer that is not newer needs neither of
  // them to be valid.
  if (!*newer) return std::optional<Release>();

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

std::string release_comment(std::string_view version, std::string_view target,
                            std::string_view arch) {
  return "quillmar " + std::string(version) + " " + std::string(target) + " " + std::string(arch);
}

Result<Unit, std::string> check_signed_release(std::string_view trusted_comment,
                                               std::string_view offered_version,
                                               std::string_view current_version,
                                               std::string_view target, std::string_view arch) {
  // Extra, missing or doubled spaces change the word count and get the comment refused. For
  // example, "quillmar 0.1.3 linux x86_64" passes when 0.1.3 is offered over 0.1.2 on that target.
  const auto words = words_of(trusted_comment);
  if (words.size() != 4 || words[0] != "quillmar") {
    return refused("署名に版と対象が記されていません（" + std::string(trusted_comment) + "）");
  }
  if (words[1] != offered_version) {
    return refused("署名された版 " + std::string(words[1]) + " は更新サーバーが示した版 " +
                   std::string(offered_version) + " と違います");
  }
  if (words[2] != target || words[3] != arch) {
    return refused("署名された更新は " + std::string(words[2]) + " " + std::string(words[3]) +
                   " 用で、このプログラム（" + std::string(target) + " " + std::string(arch) +
                   "）用ではありません");
  }
  // Comparing with true also refuses a version that cannot be parsed, because is_newer then yields
  // nothing.
  if (is_newer(offered_version, current_version) != true) {
    return refused("版 " + std::string(offered_version) + " は実行中の版 " +
                   std::string(current_version) + " より新しくありません");
  }
  return Unit{};
}

}  // namespace quillmar::update
