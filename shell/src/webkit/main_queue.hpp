#pragma once

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/result.hpp"

namespace shell::webkit {

// Hands work from any thread to the GTK main loop, run in the order it was handed over.
class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  // Must be made on the thread that runs the main loop.
  MainQueue();

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Queued behind everything handed over before; false once the loop has ended.
  bool post(std::function<void()> job);

  // Runs on the main loop while the caller waits; at once when already on the main thread.
  template <class T>
  result<T> call(std::function<result<T>()> job);

  // The loop has ended: what is pending is dropped and later hand-overs fail.
  void close();

 private:
  static gboolean drain(gpointer self);

  std::thread::id main_thread_;
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool scheduled_ = false;
  bool closed_ = false;
};

namespace detail {
// One answer from the main loop; a job dropped unrun answers that the loop has ended.
template <class T>
struct Answer {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<result<T>> value;

  void set(result<T> v) {
    std::scoped_lock lock(mutex);
    if (!value)
      value = std::move(v);
    ready.notify_all();
  }
  result<T> wait() {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return value.has_value(); });
    return std::move(*value);
  }
};

template <class T>
struct Job {
  std::shared_ptr<Answer<T>> answer;
  std::function<result<T>()> work;
  ~Job() { answer->set(fail("the event loop has ended")); }
};
}  // namespace detail

template <class T>
result<T> MainQueue::call(std::function<result<T>()> job) {
  if (on_main_thread())
    return job();
  auto answer = std::make_shared<detail::Answer<T>>();
  // Built in place: a temporary Job would answer "ended" as it goes.
  std::shared_ptr<detail::Job<T>> pending(new detail::Job<T>{answer, std::move(job)});
  if (!post([pending] { pending->answer->set(pending->work()); })) {
    return fail("the event loop has ended");
  }
  pending.reset();
  return answer->wait();
}

}  // namespace shell::webkit
