#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

// The per-user data folder of an application with the given identifier:
// $XDG_DATA_HOME/<identifier>, with $XDG_DATA_HOME falling back to ~/.local/share
// as the XDG Base Directory rules say (a relative $XDG_DATA_HOME is ignored).
result<std::filesystem::path> app_data_dir(std::string_view identifier);

// The path of this program's executable file, read the first time it is asked for; ask early,
// before an update can put a new file under that name: the system then names the replaced file.
const result<std::filesystem::path>& own_executable();

}  // namespace shell
