#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_shell.hpp"
#include "files.hpp"
#include "persistence/storage.hpp"

namespace corvane::persistence {
namespace {

using corvane::testing::FakeShell;
using testing::entries;
using testing::sample_profiles;

// Two lists of very different sizes, so that a torn file cannot pass for either.
const auto kBig = sample_profiles(400, "big");
const auto kSmall = sample_profiles(2, "small");

bool whole(const shell::result<std::vector<data::Profile>>& loaded) {
  return loaded.has_value() && (*loaded == kBig || *loaded == kSmall);
}

TEST(CrashSafety, ProcessKilledDuringSavesLeavesAWholeFile) {
  FakeShell shell;
  ASSERT_TRUE(save_profiles(shell.handle, {}).has_value());
  for (int round = 0; round < 12; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      bool told = false;
      for (;;) {
        (void)save_profiles(shell.handle, kBig);
        if (!told) {
          (void)!::write(ready[1], "s", 1);
          told = true;
        }
        (void)save_profiles(shell.handle, kSmall);
      }
    }
    ::close(ready[1]);
    char started;
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(300 + 977 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(whole(load_profiles(shell.handle))) << "round " << round;
    // The load also cleared what the killed save left behind.
    EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"})
        << "round " << round;
  }
}

TEST(CrashSafety, LoadsDuringSavesSeeWholeFiles) {
  FakeShell shell;
  ASSERT_TRUE(save_profiles(shell.handle, kBig).has_value());
  std::atomic<bool> done = false;
  std::atomic<int> failed_saves = 0;
  // Each load looks for leftovers of killed saves: it must not take a running save's file.
  std::thread saver([&] {
    for (int i = 0; i < 60; ++i) {
      if (!save_profiles(shell.handle, i % 2 ? kBig : kSmall))
        ++failed_saves;
    }
    done = true;
  });
  int torn = 0;
  int loads = 0;
  while (!done) {
    if (!whole(load_profiles(shell.handle)))
      ++torn;
    ++loads;
  }
  saver.join();
  EXPECT_EQ(torn, 0) << "of " << loads << " loads";
  EXPECT_EQ(failed_saves, 0);
  // A torn read would also have been set aside as unreadable.
  for (const auto& name : entries(shell.data_dir())) {
    EXPECT_FALSE(name.starts_with("profiles.json.unreadable-")) << name;
  }
}

}  // namespace
}  // namespace corvane::persistence
