#include "lib/tasks.hpp"

#include <chrono>
#include <iostream>

#include "services/update_check.hpp"

namespace corvane::lib {

shell::Task check_for_updates(shell::AppHandle app) {
  if (auto checked = services::check_for_updates(app); !checked) {
    std::cerr << "update check failed: " << checked.error() << std::endl;
  }
  co_return;
}

shell::Task watch_login_status(shell::AppHandle, state::AppState, services::ProfileService) {
  // Probing the messaging views comes with the views themselves; until then a pass is only
  // its wait.
  for (;;)
    co_await shell::sleep_for(std::chrono::seconds(1));
}

}  // namespace corvane::lib
