#include "shell/paths.hpp"

#include <cstdlib>
#include <string>

namespace shell {

result<std::filesystem::path> app_data_dir(std::string_view identifier) {
  std::filesystem::path base;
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

}  // namespace shell
