/*
 * Checks that a version is exactly three plain numbers joined by dots, and that versions are
 * ordered by number.
 */
#include <gtest/gtest.h>

#include "shell/config.hpp"

namespace {

TEST(Version, ParsesMajorMinorPatch) {
  auto version = shell::Version::parse("0.1.9");
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, (shell::Version{0, 1, 9}));
  EXPECT_EQ(version->to_string(), "0.1.9");
  // As text "0.1.10" would sort before "0.1.9".
  EXPECT_LT(*version, (shell::Version{0, 1, 10}));
  EXPECT_LT(*version, (shell::Version{0, 2, 0}));
}

TEST(Version, RefusesWhatIsNotThreeNumbers) {
  // Leading zeros, signs, suffixes and numbers too big to hold are refused.
  for (const char* text : {"", "0.1", "0.1.9.0", "0.1.", ".1.9", "0.01.9", "a.b.c", "0.1.9-rc1",
                           "0.1.+9", "1..2", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(shell::Version::parse(text)) << text;
  }
}

}  // namespace
