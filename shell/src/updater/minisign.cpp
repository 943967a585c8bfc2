/*
 * Reads minisign's public-key and signature texts and checks a signature against data. Both
 * readers split the text into lines, decode the base64 ones and cut the bytes at fixed offsets: a
 * two-byte algorithm mark, an eight-byte key id, then the key or the signature. Verification
 * compares the ids, checks the signature over the data or its hash, and last checks the global
 * signature that ties the trusted comment to that signature.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace shell::updater {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

// Lines split at "\n", each without a trailing "\r"; a final line feed ends the last line
// rather than starting an empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b", while
  // "a\n\n" gives "a" and an empty line, which the readers' line counts include.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    // Needed before the step below: npos + 1 wraps to 0, so nothing would be removed and the loop
    // would not end.
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Reads N bytes whatever the size of `from`, so callers check the decoded length first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

result<std::string> decode_base64(std::string_view text) {
  // Four characters decode to at most three bytes; the extra 3 covers a remainder that the
  // division drops.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given `end`, libsodium stops at the first character outside the alphabet without calling it an
  // error, so the comparison with the end of the text is what rejects trailing characters.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("not valid base64");
  }
  bytes.resize(length);
  return bytes;
}

result<MinisignPublicKey> read_minisign_public_key(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 2 || !starts_with(lines[0], untrusted_prefix))
    return fail("not a minisign public key: expected an untrusted comment and a key line");
  auto bytes = decode_base64(lines[1]);
  // 42 bytes: the mark at 0, the key id at 2 and the key at 10. The size is settled before any
  // bytes are cut out.
  if (!bytes || bytes->size() != 2 + 8 + 32)
    return fail("not a minisign public key: the key line is not a key");
  if (bytes->substr(0, 2) != "Ed")
    return fail("not a minisign public key: the key is not an Ed25519 key");
  MinisignPublicKey key;
  copy_into(key.key_id, std::string_view(*bytes).substr(2, 8));
  copy_into(key.key, std::string_view(*bytes).substr(10, 32));
  return key;
}

result<MinisignSignature> read_minisign_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || !starts_with(lines[0], untrusted_prefix) ||
      !starts_with(lines[2], trusted_prefix)) {
    return fail(
        "not a minisign signature: expected an untrusted comment, a signature, a trusted comment "
        "and a global signature");
  }
  MinisignSignature signature;
  auto bytes = decode_base64(lines[1]);
  if (!bytes || bytes->size() != 2 + 8 + 64)
    return fail("not a minisign signature: the signature line is not a signature");
  std::string_view form = std::string_view(*bytes).substr(0, 2);
  // The two marks differ only in the case of the second letter, and that picks whether the data is
  // hashed before the check.
  if (form == "ED") {
    signature.form = SignatureForm::prehashed;
  } else if (form == "Ed") {
    signature.form = SignatureForm::legacy;
  } else {
    return fail("not a minisign signature: unknown signature algorithm");
  }
  copy_into(signature.key_id, std::string_view(*bytes).substr(2, 8));
  copy_into(signature.signature, std::string_view(*bytes).substr(10, 64));
  // Stored without its prefix, because the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64)
    return fail("not a minisign signature: the global signature line is not a signature");
  copy_into(signature.global_signature, *global);
  return signature;
}

result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view data) {
  // sodium_init returns 1 when the library is already running, so only a negative value is a
  // failure.
  if (sodium_init() < 0)
    return fail("the signature cannot be checked: libsodium did not start");
  // Compared first so that a wrong key is reported with both ids rather than as a plain mismatch.
  if (signature.key_id != key.key_id) {
    return fail("the signature was made with the key " + key_id_text(signature.key_id) +
                ", not with the configured key " + key_id_text(key.key_id));
  }
  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t message_length = data.size();
  // Declared outside the branch because `message` may point into it until the check below.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  if (signature.form == SignatureForm::prehashed) {
    crypto_generichash(hash.data(), hash.size(), message, message_length, nullptr, 0);
    message = hash.data();
    message_length = hash.size();
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message, message_length,
                                  key.key.data()) != 0) {
    return fail("the signature does not match the package");
  }
  // The signed bytes are the 64 raw signature bytes followed directly by the comment, so a comment
  // moved over from another signature fails.
  std::string global(signature.signature.begin(), signature.signature.end());
  global += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0) {
    return fail("the signature's trusted comment does not match its global signature");
  }
  return {};
}

std::string key_id_text(const KeyId& id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Goes from the last byte to the first, high half before low: an id ending in the bytes 0x23,
  // 0x01 starts as "0123", and "123" once the zero is cut.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    text += digits[*it >> 4];
    text += digits[*it & 0xF];
  }
  // minisign prints the id as a plain hexadecimal number, without leading zeros.
  text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
  return text;
}

}  // namespace shell::updater
