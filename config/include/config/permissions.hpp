#pragma once

#include "shell/permissions.hpp"

namespace corvane::config {

// Which page may call which command, and what the link opener may open. The same at every
// call; part of the application context.
shell::Permissions permissions();

}  // namespace corvane::config
