/*
 * Runs the data-folder lookup through a table of environment settings and compares each path, or
 * checks that the lookup fails.
 */
#include "shell/paths.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scoped_env.hpp"

namespace {

using corvane::testing::ScopedEnv;

struct Case {
  std::optional<std::string> data_home;
  std::optional<std::string> home;
  std::optional<std::string> expected;  // nullopt: fails
};

TEST(AppDataDir, FollowsTheXdgBaseDirectoryRules) {
  // An unset, empty or relative XDG_DATA_HOME falls back to HOME: "relative/dir" with /home/ana
  // gives /home/ana/.local/share/com.corvane.
  const Case cases[] = {
      {"/data", "/home/ana", "/data/com.corvane"},
      {std::nullopt, "/home/ana", "/home/ana/.local/share/com.corvane"},
      {"", "/home/ana", "/home/ana/.local/share/com.corvane"},
      {"relative/dir", "/home/ana", "/home/ana/.local/share/com.corvane"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both variables are set anew for each row, so none depends on the row before.
    ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    ScopedEnv home("HOME", c.home);
    auto dir = shell::app_data_dir("com.corvane");
    if (c.expected) {
      ASSERT_TRUE(dir) << dir.error();
      EXPECT_EQ(dir->string(), *c.expected);
    } else {
      EXPECT_FALSE(dir);
    }
  }
}

}  // namespace
