#pragma once

#include <filesystem>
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
// than those with `removed_id` shares. Fails with the reason, deleting nothing, otherwise.
shell::result<void> delete_profile_folder(const std::filesystem::path& app_data,
                                          const std::filesystem::path& folder,
                                          const std::vector<data::Profile>& profiles,
                                          std::string_view removed_id);

}  // namespace corvane::services
