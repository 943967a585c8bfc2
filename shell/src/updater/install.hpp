#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace shell::updater {

// Makes `bytes` the contents of the executable file `target`: written to a new file in the same
// folder with the same mode, flushed to disk, then renamed over `target`, so that `target` is
// at every moment either the old file or the whole new one. On failure `target` is unchanged and
// the new file is gone. The new files of earlier installs that were killed while they wrote
// are removed first.
result<void> install_executable(const std::filesystem::path& target, std::string_view bytes);

// Whether `target` can be replaced by install_executable: it is a regular file and its folder
// takes the install's new file (made and dropped again here). Leaves nothing behind.
result<void> check_installable(const std::filesystem::path& target);

// Removes ".<target's name>.update-XXXXXX" files beside `target` that no running install holds.
void remove_abandoned_updates(const std::filesystem::path& target);

}  // namespace shell::updater
