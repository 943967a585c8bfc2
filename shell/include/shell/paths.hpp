#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// The per-user data folder of an application with the given identifier:
// $XDG_DATA_HOME/<identifier>, with $XDG_DATA_HOME falling back to ~/.local/share
// as the XDG Base Directory rules say (a relative $XDG_DATA_HOME is ignored).
result<std::filesystem::path> app_data_dir(std::string_view identifier);

}  // namespace shell
