/*
 * Draws a thousand ids, checks the form of each, and counts them in a set, where a repeat would
 * leave fewer.
 */
#include "services/uuid.hpp"

#include <gtest/gtest.h>

#include <set>

#include "forms.hpp"

namespace corvane::services {
namespace {

TEST(Uuid, Version4TextAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = new_uuid_v4();
    ASSERT_TRUE(testing::is_uuid_v4(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace corvane::services
