#pragma once

#include "shell/app_handle.hpp"

namespace corvane::services {

// Works on global-tags.json through the handle; keeps no copy of the tags.
struct TagService {
  shell::AppHandle app_handle;
};

}  // namespace corvane::services
