#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "shell/runtime.hpp"

namespace {

TEST(Runtime, AWaitFreesItsWorkerThread) {
  shell::Runtime runtime(1);
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> both;
  auto record = [&](std::string what) {
    std::scoped_lock lock(mutex);
    order.push_back(std::move(what));
    if (order.size() == 2) both.set_value();
  };

  runtime.spawn([&]() -> shell::Task {
    co_await shell::sleep_for(std::chrono::milliseconds(100));
    record("sleeper");
  }());
  runtime.spawn([&]() -> shell::Task {
    record("runner");
    co_return;
  }());

  both.get_future().wait();
  // With one worker, the second task can only run first if the sleep released the thread.
  EXPECT_EQ(order, (std::vector<std::string>{"runner", "sleeper"}));
}

}  // namespace
