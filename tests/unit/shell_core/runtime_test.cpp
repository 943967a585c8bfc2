#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(Runtime, AWaitFreesItsWorkerThread) {
  shell::Runtime runtime(1);
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> both;
  auto record = [&](std::string what) {
    std::scoped_lock lock(mutex);
    order.push_back(std::move(what));
    if (order.size() == 2)
      both.set_value();
  };

  // The coroutines take what they use as parameters, which live in their frames: captures would
  // live in the closure, a temporary gone before the task resumes.
  runtime.spawn([](auto report) -> shell::Task {
    co_await shell::sleep_for(std::chrono::milliseconds(100));
    report("sleeper");
  }(record));
  runtime.spawn([](auto report) -> shell::Task {
    report("runner");
    co_return;
  }(record));

  both.get_future().wait();
  // With one worker, the second task can only run first if the sleep released the thread.
  EXPECT_EQ(order, (std::vector<std::string>{"runner", "sleeper"}));
}

}  // namespace
