#pragma once

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>

namespace shell {

using Task = asio::awaitable<void>;
// A task's step that answers a value to the task that awaits it.
template <class T>
using Awaitable = asio::awaitable<T>;

// The asynchronous runtime: a small pool of worker threads running coroutine tasks.
// Every wait is a timer that suspends the task, never a thread.
class Runtime {
 public:
  explicit Runtime(std::size_t threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the task on a worker thread; nobody waits for it or keeps it.
  void spawn(Task task);
  // Runs nothing more; tasks in flight are abandoned. For the end of the program.
  void stop() { pool_.stop(); }
  asio::thread_pool::executor_type executor() { return pool_.get_executor(); }

 private:
  asio::thread_pool pool_;
};

// Suspends the calling task for the given time.
Task sleep_for(std::chrono::milliseconds duration);

}  // namespace shell
