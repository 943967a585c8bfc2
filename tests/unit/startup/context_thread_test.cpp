/*
 * Builds an application context on a separate thread with a requested stack size and checks what
 * comes back: the finished context, or an error text when the builder returns a failure or throws.
 */
#include "lib/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>

namespace corvane::lib {
namespace {

TEST(ContextThread, BuildsOnAThreadWithTheGivenStack) {
  std::size_t stack = 0;
  auto built = build_on_thread(
      [&]() -> shell::result<shell::Context> {
        // The attributes are those of the running thread, so the size is read inside the builder;
        // pthread_getattr_np may allocate for them, hence the destroy.
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        shell::Context context;
        context.config.identifier = "com.corvane";
        return context;
      },
      context_stack_size);
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(built->config.identifier, "com.corvane");
  // `stack` starts at 0, so this also fails if the builder never ran.
  EXPECT_GE(stack, context_stack_size);
}

// A builder that fails or throws: start-up's failure, never an abort on the thread.
TEST(ContextThread, AFailingOrThrowingBuilderIsAFailure) {
  struct Case {
    const char* name;
    std::function<shell::result<shell::Context>()> build;
    std::string error;
  };
  // All three causes share one prefix. A thrown int carries no text, so 7 ends as "an unknown
  // exception".
  const Case cases[] = {
      {"fails", [] { return shell::result<shell::Context>(shell::fail("no table")); },
       "failed to build the application context: no table"},
      {"throws", []() -> shell::result<shell::Context> { throw std::runtime_error("no icon"); },
       "failed to build the application context: no icon"},
      {"throws no exception type", []() -> shell::result<shell::Context> { throw 7; },
       "failed to build the application context: an unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto built = build_on_thread(c.build, context_stack_size);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), c.error);
  }
}

}  // namespace
}  // namespace corvane::lib
