/*
 * Checks the table that embedded_files() returns against its own contents: lookup by path, size
 * after decompression, and the script hashes it carries. The hashes are computed again here from
 * the decompressed bytes, so a stale, missing or reordered one fails.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "config/app_context.hpp"

namespace {

std::string script_hash(const std::vector<std::uint8_t>& plain) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, plain.data(), plain.size());
  // ENCODED_LEN counts the closing NUL, which the std::string below relies on: 32 digest bytes
  // give 44 characters plus one.
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

TEST(EmbeddedTable, EveryFileIsFoundAndDecompressesToItsSize) {
  auto assets = corvane::config::embedded_files();
  ASSERT_NE(assets.find("/index.html"), nullptr);
  for (const auto& file : assets.files) {
    EXPECT_EQ(assets.find(file.path), &file) << file.path;
    auto plain = shell::decompress(file);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->size(), file.size);
  }
}

TEST(EmbeddedTable, CarriesTheHashOfEveryScriptInPathOrder) {
  ASSERT_EQ(sodium_init() >= 0, true);
  auto assets = corvane::config::embedded_files();
  std::vector<std::string> expected;
  for (const auto& file : assets.files) {
    if (file.path.size() > 3 && file.path.substr(file.path.size() - 3) == ".js") {
      expected.push_back(script_hash(*shell::decompress(file)));
    }
  }
  // Two empty lists would compare equal, so at least one script must exist.
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> carried(assets.script_hashes.begin(), assets.script_hashes.end());
  EXPECT_EQ(carried, expected);
  // The opening `'sha256-` has 8 characters, the Base64 text 44 and the closing quote 1, which
  // makes 53.
  for (const auto& hash : carried)
    EXPECT_EQ(hash.size(), 53u) << hash;
}

}  // namespace
