#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "shell/paths.hpp"

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Case {
  std::optional<std::string> data_home;
  std::optional<std::string> home;
  std::optional<std::string> expected;  // nullopt: fails
};

TEST(AppDataDir, FollowsTheXdgBaseDirectoryRules) {
  const Case cases[] = {
      {"/data", "/home/ana", "/data/com.corvane"},
      {std::nullopt, "/home/ana", "/home/ana/.local/share/com.corvane"},
      {"", "/home/ana", "/home/ana/.local/share/com.corvane"},
      {"relative/dir", "/home/ana", "/home/ana/.local/share/com.corvane"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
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
