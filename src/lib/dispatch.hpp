#pragma once

#include "shell/app_handle.hpp"
#include "shell/invoke.hpp"

namespace corvane::lib {

// The command handler: finds a command by name and answers it.
void dispatch_command(const shell::AppHandle& app, shell::Invoke invoke);

}  // namespace corvane::lib
