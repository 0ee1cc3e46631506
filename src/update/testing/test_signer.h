#pragma once

// A minisign key pair made at run time, for tests: it signs bytes the way
// the release script's minisign does, so no secret key is ever stored.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/update/release.h"

namespace quillmar::update::testing {

inline std::string to_base64(std::span<const std::uint8_t> bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

inline std::string to_base64(std::string_view text) {
  return to_base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

enum class SignatureForm { kPlain, kPrehashed };

class TestSigner {
 public:
  TestSigner() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  // Base64 of the whole public key file, as the program carries its key.
  std::string public_key_file_base64() const {
    std::vector<std::uint8_t> line{'E', 'd'};
    line.insert(line.end(), key_id_.begin(), key_id_.end());
    line.insert(line.end(), public_key_.begin(), public_key_.end());
    return to_base64("untrusted comment: minisign public key\n" + to_base64(line) + "\n");
  }

  // A minisign signature file over `bytes`.
  std::string sign(std::span<const std::uint8_t> bytes,
                   SignatureForm form = SignatureForm::kPrehashed,
                   std::string_view trusted_comment = "timestamp:1765700000\tfile:release") const {
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    if (form == SignatureForm::kPrehashed) {
      std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
      crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
      crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secret_key_.data());
    } else {
      crypto_sign_detached(signature.data(), nullptr, bytes.data(), bytes.size(),
                           secret_key_.data());
    }
    std::vector<std::uint8_t> line{
        'E', form == SignatureForm::kPrehashed ? std::uint8_t{'D'} : std::uint8_t{'d'}};
    line.insert(line.end(), key_id_.begin(), key_id_.end());
    line.insert(line.end(), signature.begin(), signature.end());

    std::vector<std::uint8_t> covered(signature.begin(), signature.end());
    covered.insert(covered.end(), trusted_comment.begin(), trusted_comment.end());
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, covered.data(), covered.size(),
                         secret_key_.data());
    return "untrusted comment: signature from minisign secret key\n" + to_base64(line) +
           "\ntrusted comment: " + std::string(trusted_comment) + "\n" + to_base64(global) + "\n";
  }

  // A signature as the release script makes it, its trusted comment naming
  // `version` for this system and architecture.
  std::string sign_release(std::span<const std::uint8_t> bytes,
                           std::string_view version = "0.1.3") const {
    return sign(bytes, SignatureForm::kPrehashed, release_comment(version, kTarget, build_arch()));
  }

 private:
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<std::uint8_t, 8> key_id_{};
};

}  // namespace quillmar::update::testing
