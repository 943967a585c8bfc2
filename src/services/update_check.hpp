#pragma once

#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace corvane::services {

// Looks once for a newer release through the shell's updater; when one is offered, downloads
// it (a line on standard output per received piece, then "download finished"), has it verified
// and installed, writes "update installed" and restarts the program, not returning. Success
// when no release is offered; otherwise the updater's error, with nothing installed.
shell::result<void> check_for_updates(const shell::AppHandle& app);

}  // namespace corvane::services
