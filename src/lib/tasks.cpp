#include "lib/tasks.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "lib/guard.hpp"
#include "lib/line_text.hpp"
#include "services/update_check.hpp"
#include "shell/window.hpp"

namespace corvane::lib {

namespace {
constexpr std::chrono::milliseconds pass_wait{1000};
constexpr std::chrono::milliseconds profile_wait{250};
}  // namespace

shell::Task check_for_updates(shell::AppHandle app) {
  std::optional<std::string> failure;
  // The runtime drops what escapes a task: a failure would pass without its line.
  try {
    if (auto checked = services::check_for_updates(app); !checked)
      failure = std::move(checked.error());
  } catch (...) {
    failure = exception_text(std::current_exception());
  }
  if (failure) {
    try {
      // One write, so that a watcher line written at the same moment cannot split it; and one
      // line, whatever the texts from the network hold.
      std::cerr << ("update check failed: " + line_text(*failure) + "\n");
    } catch (...) {
      std::fputs("update check failed\n", stderr);
    }
  }
  co_return;
}

shell::Task watch_login_status(shell::AppHandle app, state::AppState app_state,
                               services::ProfileService service) {
  for (;;) {
    co_await shell::sleep_for(pass_wait);
    if (!app.get_window("main"))
      continue;
    // The lock is held only for the copy; the pass works on the copy.
    auto profiles = app_state.list_profiles();
    if (!profiles) {
      std::cerr << (profiles.error() + "\n");
      continue;
    }
    for (const auto& profile : *profiles) {
      if (auto view = app.get_webview(profile.id)) {
        if (auto probed = service.run_login_status_script(*view, profile.id); !probed) {
          std::cerr << ("Error checking login status for profile " + profile.id + ": " +
                        probed.error() + "\n");
        }
      }
      co_await shell::sleep_for(profile_wait);
    }
  }
}

}  // namespace corvane::lib
