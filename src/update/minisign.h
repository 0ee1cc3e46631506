#pragma once

// Release signatures in the minisign format, checked with Ed25519.
//
// A public key file is a comment line and a base64 line holding "Ed", an
// 8-byte key id and the 32-byte key. A signature file is a comment line, a
// base64 line ("Ed" for a signature over the file itself, "ED" for one over
// its BLAKE2b-512 hash, then the key id and the 64-byte signature), a
// "trusted comment: " line and a base64 line with the global signature over
// the signature and that comment, which binds the comment to the file.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quillmar::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Standard base64, line breaks and blanks ignored; nothing when it is not.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// Reads the key from the base64 text of a whole public key file, the form
// the program carries.
Result<PublicKey, std::string> parse_public_key(std::string_view base64_file);

// Checks `signature_file` (the signature file's text) over `bytes`; on
// success yields the trusted comment.
Result<std::string, std::string> verify_signature(const PublicKey& key,
                                                  std::string_view signature_file,
                                                  std::span<const std::uint8_t> bytes);

}  // namespace quillmar::update
