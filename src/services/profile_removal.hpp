#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "shell/app_handle.hpp"
#include "shell/webview.hpp"
#include "state/app_state.hpp"

namespace corvane::services {

// Deletes a removed profile's browser-data folder now; `profiles` is the list as it stands
// (its lock held by the caller). A failure is one line on standard error.
void delete_removed_folder(const shell::AppHandle& app, const std::filesystem::path& folder,
                           const std::vector<data::Profile>& profiles, const std::string& id);

// Marks a removed profile's folder whose deletion waits for the engine, so that the next
// start deletes it if this run ends first. As for delete_removed_folder; a failure only costs
// that.
void mark_removed_folder(const shell::AppHandle& app, const std::filesystem::path& folder,
                         const std::vector<data::Profile>& profiles, const std::string& id);

// What to run once the engine has let go of a removed profile's folder: deletes it, unless a
// profile listed by then uses it. Takes the list's lock itself.
std::function<void()> deletion_on_release(const shell::AppHandle& app,
                                          const state::AppState& app_state, std::string id,
                                          std::filesystem::path folder);

// Closes the view of a profile that is no longer listed; its folder is deleted once the engine
// has let go of it, or at once when the close cannot be handed over. Without the list's lock.
void close_removed_view(const shell::AppHandle& app, const state::AppState& app_state,
                        const shell::Webview& view, const data::Profile& removed);

}  // namespace corvane::services
