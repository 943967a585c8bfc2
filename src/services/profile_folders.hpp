#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.hpp"
#include "shell/result.hpp"

namespace corvane::services {

// The browser-data folder for a new profile: <app_data>/profile_<n>, n starting at the count
// of profiles and going up past every folder that a profile names or that already exists on
// disk, so that no account ever starts inside another one's browser data.
std::filesystem::path next_profile_folder(const std::filesystem::path& app_data,
                                          const std::vector<data::Profile>& profiles);

// Deletes a removed profile's folder with everything in it, but only a folder that lies
// strictly inside `app_data` (links and ".." resolved) and that no profile in `profiles` other
// than those with `removed_id` shares. Fails with the reason, deleting nothing, otherwise; a
// folder kept because a profile shares it loses its removal mark.
shell::result<void> delete_profile_folder(const std::filesystem::path& app_data,
                                          const std::filesystem::path& folder,
                                          const std::vector<data::Profile>& profiles,
                                          std::string_view removed_id);

// The file that a removed profile's folder holds (the profile's id) while its deletion waits
// for the engine: a deletion that the program could not finish before it ended is finished at
// the next start.
inline constexpr std::string_view removal_mark = ".corvane-removed";

// Marks the folder for deletion, when delete_profile_folder would delete it now.
shell::result<void> mark_removed_folder(const std::filesystem::path& app_data,
                                        const std::filesystem::path& folder,
                                        const std::vector<data::Profile>& profiles,
                                        std::string_view removed_id);

// The one line on standard error for a removed profile's folder that could not be deleted.
void report_undeleted_folder(const std::string& removed_id, const std::string& reason);

// Deletes every marked folder directly inside `app_data` that no profile in `profiles` uses;
// one that a listed profile uses loses its mark and stays. Each failure is one line on
// standard error.
void delete_marked_folders(const std::filesystem::path& app_data,
                           const std::vector<data::Profile>& profiles);

}  // namespace corvane::services
