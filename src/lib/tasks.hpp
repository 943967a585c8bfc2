#pragma once

#include "services/profile_service.hpp"
#include "shell/app_handle.hpp"
#include "shell/runtime.hpp"
#include "state/app_state.hpp"

namespace corvane::lib {

// Runs the update check once; a failure is one line on standard error.
shell::Task check_for_updates(shell::AppHandle app);

// Runs for the life of the program: a second's wait, then the login script in every open
// messaging view in list order, 250 ms after each profile; never holds a thread or a lock
// across a wait.
shell::Task watch_login_status(shell::AppHandle app, state::AppState app_state,
                               services::ProfileService service);

}  // namespace corvane::lib
