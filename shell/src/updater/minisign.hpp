#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell::updater {

// Ed25519 over the data itself ("Ed", the legacy form) or over its BLAKE2b-512 hash ("ED").
enum class SignatureForm { legacy, prehashed };

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  SignatureForm form = SignatureForm::prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over `signature` and `trusted_comment`
};

// Standard base64 with padding, nothing else (no line breaks, no spaces).
result<std::string> decode_base64(std::string_view text);

// The text of a minisign public-key file: an "untrusted comment: " line and the key line.
result<MinisignPublicKey> read_minisign_public_key(std::string_view text);

// The text of a minisign signature file: an "untrusted comment: " line, the signature line, a
// "trusted comment: " line and the global signature line.
result<MinisignSignature> read_minisign_signature(std::string_view text);

// Succeeds when `signature` was made over `data` by `key`, trusted comment included.
result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view data);

// The key id as minisign prints it: 16 upper-case hex digits, the last byte first.
std::string key_id_text(const KeyId& id);

}  // namespace shell::updater
