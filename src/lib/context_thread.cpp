/*
 * Runs a build function on a pthread with a chosen stack size and hands the context back to the
 * caller. One Work object carries the function in and the answer out; the caller reads the answer
 * only after joining the thread, so no lock is needed. Thread errors, exceptions and build errors
 * all come back as a failed result.
 */
#include "lib/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace corvane::lib {

namespace {

struct Work {
  std::function<shell::result<shell::Context>()> build;
  std::optional<shell::result<shell::Context>> answer;
};

void* run_work(void* data) {
  auto& work = *static_cast<Work*>(data);
  // An exception must not leave the thread: it would end the process with an abort instead of
  // the start-up failure's line and status.
  try {
    work.answer = work.build();
  } catch (const std::exception& error) {
    work.answer = shell::fail(std::string(error.what()));
  } catch (...) {
    work.answer = shell::fail(std::string("an unknown exception"));
  }
  return nullptr;
}

std::string thread_error(int code) {
  return "failed to spawn the thread that builds the application context with an 8 MiB stack: " +
         std::string(std::strerror(code));
}

}  // namespace

shell::result<shell::Context> build_on_thread(std::function<shell::result<shell::Context>()> build,
                                              std::size_t stack_size) {
  // The thread works on this local object through a pointer, so this function must not return
  // before the join.
  Work work{std::move(build), std::nullopt};
  pthread_attr_t attributes;
  if (int code = pthread_attr_init(&attributes); code != 0)
    return shell::fail(thread_error(code));
  pthread_t thread;
  int code = pthread_attr_setstacksize(&attributes, stack_size);
  // Pthread calls return their error code, so a refused stack size and a failed creation share the
  // check below.
  if (code == 0)
    code = pthread_create(&thread, &attributes, &run_work, &work);
  pthread_attr_destroy(&attributes);
  if (code != 0)
    return shell::fail(thread_error(code));
  pthread_join(thread, nullptr);

  if (!work.answer)
    return shell::fail("failed to build the application context: no context came back");
  if (!*work.answer) {
    return shell::fail("failed to build the application context: " + work.answer->error());
  }
  // The first * opens the optional, the second the result inside it.
  return std::move(**work.answer);
}

}  // namespace corvane::lib
