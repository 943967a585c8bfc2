// The minisign texts of a release: public keys, signature files and the base64 around them.
// A signature that reads is verified against a fixed key over a fixed package, so that the
// seeds (made with minisign from that key) take the checks all the way through.

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check.hpp"
#include "minisign.hpp"

using namespace shell::updater;
namespace fuzz = corvane::fuzz;

namespace {

// A key made for these seeds only; its secret half was never kept.
constexpr std::string_view fixed_key_text =
    "untrusted comment: minisign public key CE3B25A875DF5876\n"
    "RWR2WN91qCU7zhxrgQniI8K4NdGGuG/6C/HJsx4IDK9vQv1q7EGZEtpZ\n";
constexpr std::string_view fixed_package = "corvane fuzz package\n";

const MinisignPublicKey& fixed_key() {
  static const MinisignPublicKey key = [] {
    auto read = read_minisign_public_key(fixed_key_text);
    fuzz::require(read.has_value(), "the fixed key does not read");
    return *read;
  }();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (sodium_init() < 0)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);

  if (auto decoded = decode_base64(text))
    fuzz::require(decoded->size() <= text.size() / 4 * 3, "base64 grew", text);

  if (auto key = read_minisign_public_key(text)) {
    // The id's text is the id as one hexadecimal number, as minisign prints it.
    const auto id = key_id_text(key->key_id);
    std::uint64_t value = 0;
    for (auto it = key->key_id.rbegin(); it != key->key_id.rend(); ++it)
      value = value << 8 | *it;
    fuzz::require(!id.empty() && id.size() <= 16 && (id == "0" || id.front() != '0') &&
                      std::strtoull(id.c_str(), nullptr, 16) == value,
                  "a key id whose text is not its number");
  } else {
    fuzz::require(!key.error().empty(), "a key refused without a message");
  }

  auto signature = read_minisign_signature(text);
  if (!signature) {
    fuzz::require(!signature.error().empty(), "a signature refused without a message");
    return 0;
  }
  auto verified = verify_minisign(fixed_key(), *signature, fixed_package);
  if (!verified)
    fuzz::require(!verified.error().empty(), "a failed check without a message");
  // Whatever verifies over the package must not verify over anything else.
  if (verified)
    fuzz::require(!verify_minisign(fixed_key(), *signature, "corvane fuzz package!\n"),
                  "a signature verifies over another package", text);
  return 0;
}
