#pragma once

#include "shell/app_handle.hpp"
#include "shell/invoke.hpp"

namespace corvane::lib {

// The command handler, for every call the permission table has let through: finds the command
// by its exact name and answers it, a synchronous command before it returns, an asynchronous
// one later from a task on the runtime; an unknown name is answered "Command <name> not found".
void dispatch_command(const shell::AppHandle& app, shell::Invoke invoke);

}  // namespace corvane::lib
