/*
 * Prepares the state that the commands and the background tasks work with. Profiles that cannot be
 * loaded fail the setup, while an unavailable data directory only skips the folder clean-up.
 */
#include "lib/setup.hpp"

#include "lib/tasks.hpp"
#include "persistence/storage.hpp"
#include "services/profile_folders.hpp"
#include "services/profile_service.hpp"
#include "services/tag_service.hpp"
#include "state/app_state.hpp"

namespace corvane::lib {

shell::result<void> setup_app(const shell::AppHandle& app) {
  shell::AppHandle handle = app;
  auto profiles = persistence::load_profiles(handle);
  if (!profiles)
    return shell::fail(std::move(profiles.error()));
  // Folders of profiles removed in a run that ended before the engine let go of them.
  if (auto app_data = handle.app_data_dir())
    services::delete_marked_folders(*app_data, *profiles);
  state::AppState app_state(std::move(*profiles));

  handle.manage(services::ProfileService{handle, app_state});
  handle.manage(services::TagService{handle});
  handle.manage(app_state);
  // Copies the registered service, so that the move into the watcher below leaves the registered
  // one intact.
  services::ProfileService service = *handle.state<services::ProfileService>();

  handle.spawn(check_for_updates(handle));
  handle.spawn(watch_login_status(handle, app_state, std::move(service)));
  return {};
}

}  // namespace corvane::lib
