#pragma once

#include <cstddef>
#include <functional>

#include "shell/context.hpp"
#include "shell/result.hpp"

namespace corvane::lib {

inline constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Runs build on a thread of its own with the given stack size and waits for it. Fails when the
// thread cannot be started, or ends without a context.
shell::result<shell::Context> build_on_thread(std::function<shell::result<shell::Context>()> build,
                                              std::size_t stack_size);

}  // namespace corvane::lib
