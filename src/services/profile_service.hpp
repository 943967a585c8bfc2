#pragma once

#include "shell/app_handle.hpp"
#include "state/app_state.hpp"

namespace corvane::services {

// The one owner of every change to the profile list. Copies share the same AppState.
struct ProfileService {
  shell::AppHandle app_handle;
  state::AppState app_state;
};

}  // namespace corvane::services
