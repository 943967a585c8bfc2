/*
 * Checks parsing, writing and ordering of semantic versions. Most tests go through version(),
 * which turns text into a SemVer and records a failure if it cannot be read; the refusal test
 * calls read_semver directly to see the error. Ordering is tested through the comparison
 * operators, so parser and comparison are exercised together.
 */
#include "version.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace shell::updater {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of SemVer.
// Failed comparisons then print the version as text.
void PrintTo(const SemVer& version, std::ostream* out) {
  *out << to_string(version);
}
}  // namespace shell::updater

namespace {

using shell::updater::read_semver;
using shell::updater::SemVer;

SemVer version(const std::string& text) {
  auto read = read_semver(text);
  EXPECT_TRUE(read) << text << ": " << read.error();
  // The failure is already recorded; the default value only keeps the comparison going.
  return read.value_or(SemVer{});
}

TEST(SemVer, OrdersTheChainOfPreReleasesBelowTheirRelease) {
  // Each one is newer than every one before it.
  const std::vector<std::string> chain = {
      "0.1.9-alpha", "0.1.9-alpha.1",  "0.1.9-alpha.beta",
      "0.1.9-beta",  "0.1.9-beta.2",   "0.1.9-beta.11",
      "0.1.9-rc.1",  "0.1.9",          "0.1.10-0",
      "0.1.10",      "0.2.0-rc.1",     "0.10.0",
      "1.0.0-0.3.7", "1.0.0-x.7.z.92", "1.0.0",
  };
  // Compares every pair in both directions and each version with itself, so an order that holds
  // one way only is caught. For example, 0.1.9 must come before 0.1.10-0, although plain text
  // order would put "0.1.10" first.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    for (std::size_t j = 0; j < chain.size(); ++j) {
      EXPECT_EQ(version(chain[i]) < version(chain[j]), i < j) << chain[i] << " vs " << chain[j];
      EXPECT_EQ(version(chain[i]) == version(chain[j]), i == j) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(SemVer, IgnoresBuildMetadataAndComparesNumbersAsNumbers) {
  EXPECT_EQ(version("0.1.9+build.5"), version("0.1.9"));
  EXPECT_EQ(version("1.0.0-rc.1+a"), version("1.0.0-rc.1+b"));
  // Numeric identifiers as numbers, below alphanumeric ones, which compare as ASCII.
  EXPECT_LT(version("1.0.0-rc.9"), version("1.0.0-rc.10"));
  EXPECT_LT(version("1.0.0-999"), version("1.0.0-a"));
  EXPECT_LT(version("1.0.0-Z"), version("1.0.0-a"));
  // A hyphen belongs to its identifier: "rc-1" against "rc" first.
  EXPECT_GT(version("1.0.0-rc-1"), version("1.0.0-rc.1"));
  // The first pair reaches 2^64 - 1, the largest release number accepted. The pre-release numbers
  // in the second pair do not fit in 64 bits and differ in the last digit, so they must be
  // compared without conversion to such an integer.
  EXPECT_LT(version("18446744073709551614.0.0"), version("18446744073709551615.0.0"));
  EXPECT_LT(version("1.0.0-99999999999999999999998"), version("1.0.0-99999999999999999999999"));
}

TEST(SemVer, ReadsEveryPartAndWritesItBack) {
  auto read = version("10.20.30-rc.1.x-y+exp.sha.5114f85");
  EXPECT_EQ(read.major, 10u);
  EXPECT_EQ(read.minor, 20u);
  EXPECT_EQ(read.patch, 30u);
  // Only dots split the pre-release, so "x-y" stays whole. Build metadata is kept as one string,
  // dots included.
  EXPECT_EQ(read.prerelease, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(read.build, "exp.sha.5114f85");
  EXPECT_EQ(shell::updater::to_string(read), "10.20.30-rc.1.x-y+exp.sha.5114f85");
  // Leading zeros are for alphanumeric pre-release identifiers and build metadata only.
  EXPECT_TRUE(read_semver("1.0.0-0a+001"));
}

TEST(SemVer, RefusesWhatIsNotASemanticVersion) {
  // 18446744073709551616 is 2^64, one more than fits, and must be refused rather than wrap to 0.
  // "1.2.3-01" fails because a purely numeric identifier may not start with zero, while "0a" above
  // may.
  for (const char* text : {"",
                           "1",
                           "1.2",
                           "1.2.3.4",
                           "01.2.3",
                           "1.02.3",
                           "1.2.03",
                           "v1.2.3",
                           " 1.2.3",
                           "1.2.3 ",
                           "1.2.3-",
                           "1.2.3-01",
                           "1.2.3-a..b",
                           "1.2.3-a.",
                           "1.2.3+",
                           "1.2.3+a..b",
                           "1.2.3-é",
                           "1.2.3_4",
                           "-1.2.3",
                           "1.-2.3",
                           "+1.2.3",
                           "1.2.+3",
                           "18446744073709551616.0.0",
                           "1.2.3-rc+b+c"}) {
    auto read = read_semver(text);
    EXPECT_FALSE(read) << '"' << text << "\" was read";
    // EXPECT_FALSE does not end the test, and error() may be asked only of a failed result.
    if (!read) {
      EXPECT_EQ(read.error(), "invalid semantic version \"" + std::string(text) + "\"");
    }
  }
}

}  // namespace
