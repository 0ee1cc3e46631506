#pragma once

// What the update server is asked and what its answer means: the address
// made from the configured template, the addresses the updater may fetch,
// and the release an answer describes.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillmar::update {

// The system name the server is told; releases are built per system.
inline constexpr std::string_view kTarget = "linux";

// The processor architecture this program was built for, as the server
// names it ("x86_64", "aarch64", ...).
std::string_view build_arch();

// The template with {{target}}, {{arch}} and {{current_version}} filled in.
std::string endpoint_url(std::string_view url_template, std::string_view target,
                         std::string_view arch, std::string_view current_version);

// Only HTTPS is fetched. `allow_loopback_http` (tests only) also lets plain
// HTTP reach this machine's loopback address, and nothing else.
Result<Unit, std::string> check_fetch_url(std::string_view url, bool allow_loopback_http);

struct Release {
  std::string version{};
  std::string current_version{};
  std::optional<std::string> date{};
  std::optional<std::string> body{};
  std::string url{};        // the archive to download
  std::string signature{};  // the archive's minisign signature file, as text
  nlohmann::json raw_json{};
};

// Reads the server's JSON answer {version, notes?, pub_date?, url,
// signature (base64 of the signature file)}. Nothing when the release is
// not newer than `current_version`; an error for an answer that is not of
// this form.
Result<std::optional<Release>, std::string> read_release_answer(std::string_view body,
                                                                std::string_view current_version);

// The trusted comment the release script signs with each archive:
// "quillmar {version} {target} {arch}".
std::string release_comment(std::string_view version, std::string_view target,
                            std::string_view arch);

// The server's answer is not signed, so the version, system and architecture
// that count are the ones the verified trusted comment names: a release is
// taken only when that comment is exactly `release_comment` of the offered
// version, this target and this architecture, and that version is newer than
// `current_version`. Otherwise the text saying why it is refused.
Result<Unit, std::string> check_signed_release(std::string_view trusted_comment,
                                               std::string_view offered_version,
                                               std::string_view current_version,
                                               std::string_view target, std::string_view arch);

}  // namespace quillmar::update
