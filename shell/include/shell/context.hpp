#pragma once

#include "shell/assets.hpp"
#include "shell/config.hpp"
#include "shell/icon.hpp"
#include "shell/permissions.hpp"

namespace shell {

// Everything fixed at build time that the shell needs to build the application.
struct Context {
  Config config;
  PackageInfo package;
  Icon default_window_icon;  // for windows that name none of their own
  Assets assets;             // served to pages under the shell's own scheme
  Permissions permissions;   // which page may call which command
};

}  // namespace shell
