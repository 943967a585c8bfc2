/*
 * Runs coroutine tasks on a pool of threads and lets them sleep without holding one.
 */
#include "shell/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace shell {

Runtime::Runtime(std::size_t threads) : pool_(threads) {}

Runtime::~Runtime() {
  // Work not yet started is abandoned; join then waits only for handlers already running.
  pool_.stop();
  pool_.join();
}

void Runtime::spawn(Task task) { asio::co_spawn(pool_, std::move(task), asio::detached); }

Task sleep_for(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace shell
