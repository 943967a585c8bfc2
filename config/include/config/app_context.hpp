#pragma once

#include "shell/context.hpp"
#include "shell/result.hpp"

namespace corvane::config {

// The application context fixed at build time: identity, the one window `main`, the updater's
// settings, the package information, the window icon and the embedded front-end. The same at
// every call; reads nothing at run time.
shell::result<shell::Context> build_app_context();

// Generated at build time.
shell::Assets embedded_files();
shell::Icon window_icon();

}  // namespace corvane::config
