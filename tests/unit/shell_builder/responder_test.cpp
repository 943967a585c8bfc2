/*
 * Checks that a command gets exactly one reply, however many copies of its responder exist and
 * whichever thread answers first. Replies collects what the callback receives, either a JSON text
 * or an error message, and the tests count and compare it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/invoke.hpp"

namespace {

struct Replies {
  std::mutex mutex;
  std::vector<shell::result<std::string>> got;

  // The callback keeps a pointer to this object, so it must outlive the responder and its copies;
  // the tests declare it first for that reason.
  shell::Responder responder() {
    return shell::Responder([this](shell::result<std::string> reply) {
      std::scoped_lock lock(mutex);
      got.push_back(std::move(reply));
    });
  }
};

TEST(Responder, AnswersOnceWhateverCopyAnswers) {
  Replies replies;
  auto responder = replies.responder();
  auto copy = responder;
  // The first answer wins, so the two after it, one through each copy, must leave no trace.
  copy.resolve(shell::json{{"ok", true}});
  responder.reject("too late");
  copy.resolve(1);
  ASSERT_EQ(replies.got.size(), 1u);
  ASSERT_TRUE(replies.got[0]);
  EXPECT_EQ(*replies.got[0], R"({"ok":true})");
}

TEST(Responder, HandsWrittenJsonOnUnchanged) {
  Replies replies;
  replies.responder().resolve_json(R"([{"b":1,"a":2}])");
  ASSERT_EQ(replies.got.size(), 1u);
  EXPECT_EQ(*replies.got[0], R"([{"b":1,"a":2}])");
}

TEST(Responder, RejectsWithTheMessage) {
  Replies replies;
  replies.responder().reject("Command nope not found");
  ASSERT_EQ(replies.got.size(), 1u);
  EXPECT_EQ(replies.got[0].error(), "Command nope not found");
}

TEST(Responder, RejectsWhenDroppedUnanswered) {
  Replies replies;
  {
    auto responder = replies.responder();
    auto copy = responder;
  }
  ASSERT_EQ(replies.got.size(), 1u);
  EXPECT_EQ(replies.got[0].error(), "the command ended without an answer");
}

TEST(Responder, ThreadsRacingToAnswerGiveOneAnswer) {
  Replies replies;
  {
    auto responder = replies.responder();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      // Each thread has its own copy of the responder and spins until go is set, so that the
      // answers come as close together as possible.
      threads.emplace_back([responder, &go, i] {
        while (!go)
          std::this_thread::yield();
        if (i % 2) {
          responder.resolve(i);
        } else {
          responder.reject("no");
        }
      });
    }
    go = true;
    for (auto& thread : threads)
      thread.join();
  }
  EXPECT_EQ(replies.got.size(), 1u);
}

}  // namespace
