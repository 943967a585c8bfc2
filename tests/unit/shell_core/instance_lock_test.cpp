// The lock on the application-data folder: one holder per folder, free again when the holder
// lets go, and what a start writes when it cannot take it.

#include "instance_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "fake_shell.hpp"
#include "scoped_env.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using shell::InstanceLock;

bool taken(const fs::path& folder) {
  auto lock = InstanceLock::take(folder);
  EXPECT_TRUE(lock) << lock.error();
  return lock && *lock;
}

TEST(InstanceLock, OneHolderPerFolderUntilItLetsGo) {
  TempDir temp;
  const fs::path folder = temp.path() / "data" / "com.corvane";
  {
    auto first = InstanceLock::take(folder);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(*first);
    EXPECT_TRUE((*first)->held());
    // Made with its parents, as a save makes it; nothing is put in it.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));

    EXPECT_FALSE(taken(folder));
    // Another folder is another copy's.
    EXPECT_TRUE(taken(temp.path() / "other"));
  }
  EXPECT_TRUE(taken(folder));
}

TEST(InstanceLock, AFolderThatCannotBeMadeIsAFailure) {
  TempDir temp;
  std::ofstream(temp.path() / "file") << "x";
  for (const fs::path& folder : {temp.path() / "file", temp.path() / "file" / "com.corvane"}) {
    SCOPED_TRACE(folder);
    auto lock = InstanceLock::take(folder);
    ASSERT_FALSE(lock);
    EXPECT_TRUE(lock.error().starts_with("cannot create " + folder.string() + ": "))
        << lock.error();
  }
}

TEST(InstanceLock, AStartWritesOneLineWhenItDoesNotRunAloneOrRunsWithoutTheLock) {
  TempDir temp;
  shell::Config config;
  config.product_name = "Corvane";
  config.identifier = "com.corvane";
  const fs::path folder = temp.path() / "com.corvane";
  ScopedEnv data_home("XDG_DATA_HOME", temp.path().string());

  ::testing::internal::CaptureStderr();
  auto first = InstanceLock::for_run(config);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->held());

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstanceLock::for_run(config));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Corvane is already running for " + folder.string() + "\n");

  // No folder to lock: the start goes on, and the setup's load reports the fault as before.
  ScopedEnv no_data_home("XDG_DATA_HOME", std::nullopt);
  ScopedEnv no_home("HOME", std::nullopt);
  ::testing::internal::CaptureStderr();
  auto unlocked = InstanceLock::for_run(config);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "running without the lock against a second copy: the user's data folder is unknown: "
            "neither XDG_DATA_HOME nor HOME is set\n");
  ASSERT_TRUE(unlocked);
  EXPECT_FALSE(unlocked->held());
}

}  // namespace
}  // namespace corvane::testing
