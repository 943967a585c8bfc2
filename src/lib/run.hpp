#pragma once

#include <functional>

#include "shell/builder.hpp"
#include "shell/context.hpp"

namespace corvane::lib {

// Assembles the shell, builds the application context and runs the event loop until the last
// window has closed. Ends the process: status 0, or 101 with one line on standard error when
// start-up fails.
[[noreturn]] void run();

// The shell as run() assembles it: the updater, the setup hook, the link opener and the
// command handler.
shell::Builder assemble();

// run() with another builder, and the context changed by `adjust` before it is handed over;
// for programs that measure the application with parts of their own.
[[noreturn]] void run_with(shell::Builder builder,
                           const std::function<void(shell::Context&)>& adjust);

}  // namespace corvane::lib
