#include "services/profile_service.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>

#include "persistence/storage.hpp"
#include "services/profile_folders.hpp"
#include "services/uuid.hpp"
#include "shell/window.hpp"

namespace corvane::services {

namespace {

namespace fs = std::filesystem;

void report_undeleted(const std::string& id, const std::string& reason) {
  // One write, so that lines from two threads never interleave.
  std::cerr << ("Failed to delete directory for profile " + id + ": " + reason + "\n");
}

void delete_folder(const shell::result<fs::path>& app_data, const fs::path& folder,
                   const std::vector<data::Profile>& profiles, const std::string& id) {
  if (!app_data) {
    report_undeleted(id, "the application-data folder is unknown: " + app_data.error());
    return;
  }
  if (auto deleted = delete_profile_folder(*app_data, folder, profiles, id); !deleted)
    report_undeleted(id, deleted.error());
}

// A folder to delete once the engine has let go of it. Holds no application handle, so that
// a view that never reports its release keeps nothing of the application alive.
struct PendingDeletion {
  state::AppState app_state;
  shell::result<fs::path> app_data;
  std::string id;
  fs::path folder;

  void operator()() const {
    // Runs on the main loop after the command has answered; checks the list as it is now, so
    // a profile that took the folder meanwhile keeps it.
    auto lock = app_state.lock_profiles();
    if (!lock) {
      report_undeleted(id, lock.error());
      return;
    }
    delete_folder(app_data, folder, lock->profiles(), id);
  }
};

}  // namespace

shell::result<std::vector<data::Profile>> ProfileService::add_profile(
    std::string name, std::optional<std::string> number) const {
  auto lock = app_state.lock_profiles();
  if (!lock)
    return shell::fail(std::move(lock.error()));
  auto app_data = app_handle.app_data_dir();
  if (!app_data)
    return shell::fail(std::move(app_data.error()));
  auto& profiles = lock->profiles();

  data::Profile profile;
  profile.user_data_dir = next_profile_folder(*app_data, profiles);
  profile.id = new_uuid_v4();
  profile.name = std::move(name);
  profile.number = std::move(number);
  profiles.push_back(std::move(profile));

  if (auto saved = persistence::save_profiles(app_handle, profiles); !saved)
    return shell::fail(std::move(saved.error()));
  return profiles;
}

shell::result<std::vector<data::Profile>> ProfileService::remove_profile(
    const std::string& id) const {
  auto lock = app_state.lock_profiles();
  if (!lock)
    return shell::fail(std::move(lock.error()));
  auto& profiles = lock->profiles();

  std::optional<fs::path> folder;
  auto found = std::find_if(profiles.begin(), profiles.end(),
                            [&](const data::Profile& p) { return p.id == id; });
  if (found != profiles.end())
    folder = found->user_data_dir;

  // The view goes first: deleting the folder under a live engine would leave it half gone,
  // and the engine could write into it again. The deletion follows its release.
  bool deferred = false;
  if (app_handle.get_window("main")) {
    if (auto view = app_handle.get_webview(id)) {
      std::function<void()> on_released;
      if (folder)
        on_released = PendingDeletion{app_state, app_handle.app_data_dir(), id, *folder};
      deferred = view->close(std::move(on_released)).has_value() && folder.has_value();
    }
  }
  if (folder && !deferred)
    delete_folder(app_handle.app_data_dir(), *folder, profiles, id);

  std::erase_if(profiles, [&](const data::Profile& p) { return p.id == id; });
  if (auto saved = persistence::save_profiles(app_handle, profiles); !saved)
    return shell::fail(std::move(saved.error()));
  if (auto forgotten = app_state.remove_placement(id); !forgotten)
    return shell::fail(std::move(forgotten.error()));
  return profiles;
}

shell::result<std::vector<data::Profile>> ProfileService::update_profile(
    data::Profile profile) const {
  auto lock = app_state.lock_profiles();
  if (!lock)
    return shell::fail(std::move(lock.error()));
  auto& profiles = lock->profiles();

  auto found = std::find_if(profiles.begin(), profiles.end(),
                            [&](const data::Profile& p) { return p.id == profile.id; });
  if (found != profiles.end())
    *found = std::move(profile);

  if (auto saved = persistence::save_profiles(app_handle, profiles); !saved)
    return shell::fail(std::move(saved.error()));
  return profiles;
}

}  // namespace corvane::services
