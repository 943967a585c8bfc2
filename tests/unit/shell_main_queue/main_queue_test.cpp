/*
 * Checks work handed from other threads to the one that iterates GLib's default main context.
 * Posted closures wait until that context is iterated, while a call also blocks its own thread for
 * the answer. Closing the queue refuses later work and answers waiting calls with an error.
 */
#include "main_queue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using shell::webkit::MainQueue;

// Runs the default main context until `done` holds.
template <class Done>
void run_until(Done done) {
  // The iteration blocks while nothing is pending, so a `done` changed by another thread needs a
  // wakeup to be noticed.
  while (!done())
    g_main_context_iteration(nullptr, true);
}

TEST(MainQueue, RunsHandedOverWorkOnTheMainThreadInOrder) {
  auto queue = std::make_shared<MainQueue>();
  const auto main_thread = std::this_thread::get_id();
  std::vector<int> order;
  bool all_on_main = true;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(queue->post([&, i] {
        all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
        order.push_back(i);
      }));
    }
  });
  // Joined before the loop is iterated, so `order` has no second thread near it.
  worker.join();
  run_until([&] { return order.size() == 100; });
  EXPECT_TRUE(all_on_main);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(MainQueue, CallWaitsForTheAnswerFromAnotherThreadAndRunsInlineOnTheMain) {
  auto queue = std::make_shared<MainQueue>();
  shell::result<int> answer = 0;
  bool done = false;
  std::thread worker([&] {
    answer = queue->call<int>([]() -> shell::result<int> { return 42; });
    done = true;
    g_main_context_wakeup(nullptr);
  });
  run_until([&] { return done; });
  worker.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, 42);

  // On the main thread nobody else would iterate the context, so waiting here would hang.
  auto inline_answer = queue->call<int>([]() -> shell::result<int> { return shell::fail("no"); });
  EXPECT_EQ(inline_answer.error(), "no");
}

TEST(MainQueue, AfterTheLoopHasEndedNothingWaitsForIt) {
  auto queue = std::make_shared<MainQueue>();
  bool ran = false;
  ASSERT_TRUE(queue->post([&] { ran = true; }));
  // A caller most likely already waiting when the loop ends gets an answer, not a hang.
  shell::result<int> waiting = 0;
  std::thread worker([&] { waiting = queue->call<int>([]() -> shell::result<int> { return 1; }); });
  // If the worker is late and calls only after the close, it gets the same error, so the outcome
  // holds either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  queue->close();
  worker.join();
  EXPECT_EQ(waiting.error(), "the event loop has ended");

  EXPECT_FALSE(queue->post([] {}));
  std::thread late([&] {
    EXPECT_EQ(queue->call<int>([]() -> shell::result<int> { return 1; }).error(),
              "the event loop has ended");
  });
  late.join();
  // Drains whatever is still pending, so a closure that survived the close would show in `ran`.
  while (g_main_context_iteration(nullptr, false)) {
  }
  EXPECT_FALSE(ran);
}

}  // namespace
