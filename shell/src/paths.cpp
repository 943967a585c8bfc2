/*
 * Works out an application's data folder from the environment, and the running program's path from
 * /proc.
 */
#include "shell/paths.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace shell {

result<std::filesystem::path> app_data_dir(std::string_view identifier) {
  std::filesystem::path base;
  // An empty or relative value counts as unset, and HOME decides: /home/u gives
  // /home/u/.local/share.
  if (const char* data_home = std::getenv("XDG_DATA_HOME");
      data_home && *data_home && std::filesystem::path(data_home).is_absolute()) {
    base = data_home;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return fail("the user's data folder is unknown: neither XDG_DATA_HOME nor HOME is set");
  }
  return base / std::string(identifier);
}

const result<std::filesystem::path>& own_executable() {
  // Read on the first call only; a failure is kept as well, and every later call returns the same
  // result.
  static const result<std::filesystem::path> own = []() -> result<std::filesystem::path> {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
      return fail("cannot find the running executable: " + error.message());
    return path;
  }();
  return own;
}

}  // namespace shell
