/*
 * Checks minisign signatures with libsodium. parse_public_key decodes a base64-encoded public-key
 * file and takes the 8-byte key id and the 32-byte Ed25519 key from its last non-empty line.
 * verify_signature reads a four-line signature file and checks that its key id matches. It then
 * verifies the signature over the bytes, or over their BLAKE2b hash, then verifies the global
 * signature over the trusted comment and returns that comment's text.
 */
#include "src/update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillmar::update {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  // The function-local static runs sodium_init once, thread-safely, and remembers a failure for
  // every later call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The lines of a small text file, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // CRLF line ends are accepted, and a final newline adds no empty last line, so "a\nb\n" gives
    // two lines.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Base64 gives at most 3 bytes for every 4 characters, and the extra 3 cover a last group
  // without padding. Whitespace is skipped, and `end` must reach the end of the text, so trailing
  // junk is refused.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \r\n\t", &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

Result<PublicKey, std::string> parse_public_key(std::string_view base64_file) {
  const auto file = decode_base64(base64_file);
  if (!file) return Err(std::string("更新の公開鍵が base64 ではありません"));
  const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  const auto lines = lines_of(text);
  // The key line is the last line that is not empty.
  auto key_line = std::find_if(lines.rbegin(), lines.rend(), [](auto l) { return !l.empty(); });
  const auto key = key_line == lines.rend() ? std::nullopt : decode_base64(*key_line);
  // A key is 42 bytes: the tag "Ed", an 8-byte key id, then the 32-byte public key.
  if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd') {
    return Err(std::string("更新の公開鍵が minisign の Ed25519 公開鍵ではありません"));
  }
  PublicKey parsed;
  std::copy_n(key->begin() + 2, 8, parsed.key_id.begin());
  std::copy_n(key->begin() + 10, 32, parsed.key.begin());
  return parsed;
}

Result<std::string, std::string> verify_signature(const PublicKey& key,
                                                  std::string_view signature_file,
                                                  std::span<const std::uint8_t> bytes) {
  if (!sodium_ready()) return Err(std::string("署名を確かめる暗号ライブラリを使えません"));
  const auto lines = lines_of(signature_file);
  // The first line is an untrusted comment and is not checked. The second line is the signature,
  // the third the trusted comment and the fourth the global signature.
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) {
    return Err(std::string("署名が minisign の形式ではありません"));
  }
  const auto signature = decode_base64(lines[1]);
  const auto global = decode_base64(lines[3]);
  // 74 bytes are the two-byte tag, the 8-byte key id and a 64-byte Ed25519 signature.
  if (!signature || signature->size() != 74 || !global || global->size() != crypto_sign_BYTES) {
    return Err(std::string("署名が minisign の形式ではありません"));
  }
  // The "ED" tag means the signature covers the 64-byte BLAKE2b hash of the bytes, not the bytes
  // themselves.
  const bool prehashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
  const bool plain = (*signature)[0] == 'E' && (*signature)[1] == 'd';
  if (!prehashed && !plain) return Err(std::string("署名の方式に対応していません"));
  // A signature made with another key is refused here, before any cryptographic check.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2)) {
    return Err(std::string("署名の鍵 ID がこのプログラムの公開鍵と合いません"));
  }
  const std::uint8_t* sig = signature->data() + 10;
  int checked = -1;
  if (prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
    checked = crypto_sign_verify_detached(sig, hash.data(), hash.size(), key.key.data());
  } else {
    checked = crypto_sign_verify_detached(sig, bytes.data(), bytes.size(), key.key.data());
  }
  if (checked != 0) return Err(std::string("署名がダウンロードした内容と合いません"));

  // The global signature covers the signature and the trusted comment.
  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  // Builds the signed message: the 64 signature bytes followed by the comment text without its
  // prefix.
  std::vector<std::uint8_t> covered(sig, sig + crypto_sign_BYTES);
  covered.insert(covered.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), covered.data(), covered.size(), key.key.data()) !=
      0) {
    return Err(std::string("署名の信頼できるコメントが改ざんされています"));
  }
  // On success, returns the verified trusted comment for the caller to inspect.
  return std::string(comment);
}

}  // namespace quillmar::update
