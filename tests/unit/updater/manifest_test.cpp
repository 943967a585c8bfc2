/*
 * Feeds JSON text to read_release_manifest and checks either the parsed release or the exact error
 * text. A manifest that reads is handed to package_for with a platform name, which answers from
 * "platforms" or, when that member is absent, from the one top-level package. Kinds are checked
 * while reading, even inside a platform entry, so the failure tested for package_for is a platform
 * that the manifest does not list.
 */
#include "manifest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using shell::updater::package_for;
using shell::updater::read_release_manifest;

TEST(ReleaseManifest, ReadsThePackageOfEachPlatform) {
  // The top-level "url" and "signature" stand beside "platforms" to show which one wins:
  // linux-x86_64 must give the address ending in /linux, not the one ending in /ignored.
  auto manifest = read_release_manifest(R"({
    "version": "0.2.0-rc.1",
    "notes": "Fixes",
    "pub_date": "2026-12-01T10:00:00Z",
    "url": "https://example.test/ignored",
    "signature": "ignored",
    "platforms": {
      "linux-x86_64": { "url": "https://example.test/linux", "signature": "c2ln" },
      "windows-x86_64": { "url": "https://example.test/setup.exe", "signature": "d2lu" }
    }
  })");
  // ASSERT rather than EXPECT, because the lines below dereference the result, which needs a
  // value. The streamed error() is evaluated only when the assertion fails.
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(shell::updater::to_string(manifest->version), "0.2.0-rc.1");
  EXPECT_EQ(manifest->notes, "Fixes");
  EXPECT_EQ(manifest->pub_date, "2026-12-01T10:00:00Z");

  auto package = package_for(*manifest, "linux-x86_64");
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(package->url, "https://example.test/linux");
  EXPECT_EQ(package->signature, "c2ln");
  // With "platforms", the top-level package is not a fallback.
  auto missing = package_for(*manifest, "linux-aarch64");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the release manifest has no package for the platform linux-aarch64");
}

TEST(ReleaseManifest, ReadsOnePackageForEveryPlatform) {
  auto manifest = read_release_manifest(
      R"({"version": "1.0.0", "url": "https://example.test/p", "signature": "c2ln", "notes": null})");
  ASSERT_TRUE(manifest) << manifest.error();
  // A null "notes" reads the same as the absent "pub_date": no value, and no error. The table
  // below shows that null is refused for "url".
  EXPECT_EQ(manifest->notes, std::nullopt);
  EXPECT_EQ(manifest->pub_date, std::nullopt);
  auto package = package_for(*manifest, "linux-x86_64");
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(package->url, "https://example.test/p");
}

TEST(ReleaseManifest, RefusesMembersOfTheWrongKind) {
  // Pairs of manifest text and the whole expected error. The third text holds the byte 0xFF, which
  // UTF-8 never allows. Where both package members are missing, the error names "url", so that one
  // is looked for before "signature".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the release manifest is not JSON"},
      {R"({"version": "1.0.0",)", "the release manifest is not JSON"},
      {"{\"version\": \"1.0.0\xff\"}", "the release manifest is not JSON"},
      {R"(["1.0.0"])", "the release manifest is not a JSON object"},
      {R"({"url": "https://a.test/", "signature": "s"})",
       "the release manifest has no \"version\""},
      {R"({"version": 1, "url": "https://a.test/", "signature": "s"})",
       "the release manifest has a \"version\" that is not text"},
      {R"({"version": "1.0", "url": "https://a.test/", "signature": "s"})",
       "the release manifest's version: invalid semantic version \"1.0\""},
      {R"({"version": "1.0.0", "notes": 3, "url": "https://a.test/", "signature": "s"})",
       "the release manifest has a \"notes\" that is not text"},
      {R"({"version": "1.0.0", "pub_date": {}, "url": "https://a.test/", "signature": "s"})",
       "the release manifest has a \"pub_date\" that is not text"},
      {R"({"version": "1.0.0"})", "the release manifest has no \"url\""},
      {R"({"version": "1.0.0", "url": "https://a.test/"})",
       "the release manifest has no \"signature\""},
      {R"({"version": "1.0.0", "url": null, "signature": "s"})",
       "the release manifest has a \"url\" that is not text"},
      {R"({"version": "1.0.0", "platforms": []})",
       "the release manifest's \"platforms\" is not an object"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": "https://a.test/"}})",
       "the platform \"linux-x86_64\" is not an object"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "https://a.test/"}}})",
       "the platform \"linux-x86_64\" has no \"signature\""},
  };
  for (const auto& [text, error] : cases) {
    auto manifest = read_release_manifest(text);
    ASSERT_FALSE(manifest) << text;
    EXPECT_EQ(manifest.error(), error) << text;
  }
}

#if defined(__linux__) && defined(__x86_64__)
// The expected name holds only for 64-bit x86 Linux, hence the condition around the test. It is
// spelled like the keys under "platforms", which is what lets a build look up its own package.
TEST(ReleaseManifest, NamesThisBuildsPlatform) {
  EXPECT_EQ(shell::updater::current_platform(), "linux-x86_64");
}
#endif

}  // namespace
