/*
 * Pins the list of user agent texts by count, length and ending, then checks that random draws
 * spread evenly over it.
 */
#include "lib/user_agents.hpp"

#include <gtest/gtest.h>

#include <map>

namespace corvane::testing {
namespace {

TEST(UserAgents, ThreeFixedTextsInOrder) {
  ASSERT_EQ(lib::USER_AGENTS.size(), 3u);
  EXPECT_EQ(lib::USER_AGENTS[0].size(), 111u);
  EXPECT_EQ(lib::USER_AGENTS[1].size(), 80u);
  EXPECT_EQ(lib::USER_AGENTS[2].size(), 125u);
  EXPECT_TRUE(lib::USER_AGENTS[0].ends_with("Chrome/125.0.0.0 Safari/537.36"));
  EXPECT_TRUE(lib::USER_AGENTS[1].ends_with("Gecko/20100101 Firefox/126.0"));
  EXPECT_TRUE(lib::USER_AGENTS[2].ends_with("Safari/537.36 Edg/125.0.0.0"));
}

// 3,000 draws: each text about a thousand times (more than seven deviations off is a fault).
TEST(UserAgents, EachIsDrawnAboutAThirdOfTheTime) {
  // Keyed by the text's address, not its characters, so a draw must point into USER_AGENTS itself
  // for the lookups below to find its count.
  std::map<const char*, int> counts;
  for (int i = 0; i < 3000; ++i)
    ++counts[lib::random_user_agent().data()];
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& agent : lib::USER_AGENTS) {
    EXPECT_GT(counts[agent.data()], 800) << agent;
    EXPECT_LT(counts[agent.data()], 1200) << agent;
  }
}

}  // namespace
}  // namespace corvane::testing
