#pragma once

namespace shell::webkit {

// Replaces this process with the program at own_executable(), which is the new file after an
// update, with the same arguments and environment, once standard output and error are flushed.
// Returns only when that fails, with the error written to standard error.
void exec_self();

}  // namespace shell::webkit
