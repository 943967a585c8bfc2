// The lock on the application-data folder: one holder per folder, free again when the holder
// lets go, whichever of its two locks a copy can take, and what a start writes when it cannot
// take it.

#include "instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "fake_shell.hpp"
#include "scoped_env.hpp"
#include "shell/paths.hpp"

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
    // Made with its parents, as a save makes it; only the empty lock file is put in it.
    EXPECT_TRUE(fs::is_directory(folder));
    std::vector<fs::path> entries(fs::directory_iterator(folder), {});
    EXPECT_EQ(entries, std::vector<fs::path>{folder / ".corvane.lock"});
    EXPECT_EQ(fs::file_size(folder / ".corvane.lock"), 0u);

    EXPECT_FALSE(taken(folder));
    // Another folder is another copy's.
    EXPECT_TRUE(taken(temp.path() / "other"));
  }
  EXPECT_TRUE(taken(folder));
}

// What a take came to.
std::string outcome(const shell::result<std::optional<InstanceLock>>& lock) {
  if (!lock)
    return lock.error();
  return *lock ? "held" : "another copy";
}

// Runs `body` in a forked child as an ordinary user, to whom permission bits apply, who owns
// `home`; the text it produced.
std::string as_user(const fs::path& home, const std::function<std::string()>& body) {
  const OrdinaryUser user = ordinary_user();
  if (::geteuid() == 0 && ::chown(home.c_str(), user.uid, user.gid) != 0)
    return "<could not give the folder away>";
  return run_as_ordinary_user(body);
}

// A folder that can be written but not read cannot be opened for the flock; one that can be read
// but not written cannot hold the lock file. Each copy takes what it can there, and a copy that
// holds either lock keeps out one that can take only the other.
TEST(InstanceLock, EachCopyTakesWhatTheFolderAllowsAndSeesTheOther) {
  TempDir temp;
  ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
  const fs::path home = temp.path() / "home";
  fs::create_directory(home);
  struct Case {
    const char* name;
    mode_t first;
    mode_t second;
    bool lockable;
  };
  const Case cases[] = {
      {"written, not read", 0311, 0311, true},
      {"both, then written, not read", 0711, 0311, true},
      {"written, not read, then both", 0311, 0711, true},
      {"read, not written", 0511, 0511, true},
      {"neither", 0111, 0111, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = home / c.name;
    const std::string seen = as_user(home, [&] {
      std::error_code ec;
      fs::create_directory(folder, ec);
      if (ec || ::chmod(folder.c_str(), c.first) != 0)
        return std::string("<could not make the folder>");
      std::string text;
      {
        auto first = InstanceLock::take(folder);
        text = outcome(first);
        ::chmod(folder.c_str(), c.second);
        text += ", then " + outcome(InstanceLock::take(folder));
      }
      return text + ", after it " + outcome(InstanceLock::take(folder));
    });
    // Where neither can be taken, the start runs without the lock and says why, as before.
    const std::string unlocked = "cannot open " + folder.string() +
                                 ": Permission denied; cannot open " + folder.string() +
                                 "/.corvane.lock: Permission denied";
    EXPECT_EQ(seen, c.lockable ? "held, then another copy, after it held"
                               : unlocked + ", then " + unlocked + ", after it " + unlocked);
  }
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
  auto first = InstanceLock::for_run(shell::app_data_dir(config.identifier), config);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->held());

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstanceLock::for_run(shell::app_data_dir(config.identifier), config));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Corvane is already running for " + folder.string() + "\n");

  // No folder to lock: the start goes on, and the setup's load reports the fault as before.
  ScopedEnv no_data_home("XDG_DATA_HOME", std::nullopt);
  ScopedEnv no_home("HOME", std::nullopt);
  ::testing::internal::CaptureStderr();
  auto unlocked = InstanceLock::for_run(shell::app_data_dir(config.identifier), config);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "running without the lock against a second copy: the user's data folder is unknown: "
            "neither XDG_DATA_HOME nor HOME is set\n");
  ASSERT_TRUE(unlocked);
  EXPECT_FALSE(unlocked->held());
}

}  // namespace
}  // namespace corvane::testing
