#pragma once

#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace corvane::lib {

// The setup hook: loads the profiles, registers ProfileService, TagService and AppState, in
// that order, and starts the update check and the login-status watcher.
shell::result<void> setup_app(const shell::AppHandle& app);

}  // namespace corvane::lib
