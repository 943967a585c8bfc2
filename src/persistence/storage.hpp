#pragma once

#include <filesystem>
#include <vector>

#include "data/records.hpp"
#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace corvane::persistence {

// profiles.json and global-tags.json in the application-data folder. Each call reads or
// rewrites one whole file and keeps nothing between calls.
//
// A save never leaves a partial file: the text goes to a new file beside the old one, is
// flushed to disk and then renamed over it, so a crash or a concurrent load sees either the
// old list or the new one. Otherwise it acts as a write in place would: the file keeps its
// mode, a file that could not be opened for writing is not replaced, and a symbolic link is
// followed (a broken one to the file it names). Each load first removes the temporary files
// that saves killed part way left behind. Contents that are UTF-8 but do not parse read as an
// empty list; the load first keeps a copy of them beside the file (<name>.unreadable-<UTC
// time>), once per distinct contents, so that the next save does not lose them.

// The file's full path; creates the application-data folder when it is missing.
shell::result<std::filesystem::path> get_profiles_path(const shell::AppHandle& app);
shell::result<std::filesystem::path> get_global_tags_path(const shell::AppHandle& app);

shell::result<std::vector<data::Profile>> load_profiles(const shell::AppHandle& app);
shell::result<void> save_profiles(const shell::AppHandle& app,
                                  const std::vector<data::Profile>& profiles);

shell::result<std::vector<data::GlobalTag>> load_global_tags(const shell::AppHandle& app);
shell::result<void> save_global_tags(const shell::AppHandle& app,
                                     const std::vector<data::GlobalTag>& tags);

}  // namespace corvane::persistence
