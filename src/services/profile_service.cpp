#include "services/profile_service.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "persistence/storage.hpp"
#include "services/profile_folders.hpp"
#include "services/profile_removal.hpp"
#include "services/uuid.hpp"
#include "shell/window.hpp"

namespace corvane::services {

namespace fs = std::filesystem;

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
      if (folder) {
        mark_removed_folder(app_handle, *folder, profiles, id);
        on_released = deletion_on_release(app_handle, app_state, id, *folder);
      }
      deferred = view->close(std::move(on_released)).has_value() && folder.has_value();
    }
  }
  if (folder && !deferred)
    delete_removed_folder(app_handle, *folder, profiles, id);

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
