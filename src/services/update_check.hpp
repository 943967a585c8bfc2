#pragma once

#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace corvane::services {

// Looks once for a newer release; success when none is offered.
shell::result<void> check_for_updates(const shell::AppHandle& app);

}  // namespace corvane::services
