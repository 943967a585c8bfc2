#pragma once

#include <string>

namespace shell::webkit {

// The path of this program's executable file, read the first time it is asked for; ask early,
// before an update can put a new file under that name.
const std::string& own_executable();

// Replaces this process with the program at own_executable(), which is the new file after an
// update, with the same arguments and environment, once standard output and error are flushed.
// Returns only when that fails, with the error written to standard error.
void exec_self();

}  // namespace shell::webkit
