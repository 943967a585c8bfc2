#pragma once

namespace corvane::lib {

// Assembles the shell, builds the application context and runs the event loop until the last
// window has closed. Ends the process: status 0, or 101 with one line on standard error when
// start-up fails.
[[noreturn]] void run();

}  // namespace corvane::lib
