#pragma once

namespace shell::webkit {

// Starts this program again with the same arguments and environment; errors are written to
// standard error, since the caller ends the process either way.
void spawn_self();

}  // namespace shell::webkit
