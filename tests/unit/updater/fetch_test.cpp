/*
 * Checks which addresses count as https, and that fetching any other kind fails with an error
 * naming the address.
 */
#include "fetch.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::updater::fetch_https;
using shell::updater::is_https;

TEST(Fetch, TakesHttpsAddressesOnly) {
  // The scheme matches in any letter case, but a leading space, a single slash or a missing host
  // is rejected.
  for (const char* url : {"https://a.test/updates.json", "HTTPS://a.test/", "Https://a"})
    EXPECT_TRUE(is_https(url)) << url;
  for (const char* url : {"http://a.test/", "https://", "https:/a.test/", "httpsx://a.test/",
                          " https://a.test/", "file:///etc/passwd", "ftp://a.test/", ""})
    EXPECT_FALSE(is_https(url)) << url;
  // Refused before any connection is tried.
  auto refused = fetch_https("http://127.0.0.1:9/updates.json", 1024);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "refusing http://127.0.0.1:9/updates.json: not an https address");
}

}  // namespace
