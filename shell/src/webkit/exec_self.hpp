#pragma once

#include <memory>

namespace shell::detail {
struct AppCore;
}

namespace shell::webkit {

// Replaces this process with the program at own_executable(), which is the new file after an
// update, with the same arguments and environment, and the variables that the application's
// RestartEnvironment holds set, once standard output and error are flushed. The new image gets
// no descriptor above standard error and no child process of this one. Returns only when that
// fails, with the error written to standard error.
void exec_self(const std::weak_ptr<detail::AppCore>& app);

}  // namespace shell::webkit
