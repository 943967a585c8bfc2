#include "services/profile_removal.hpp"

#include "services/profile_folders.hpp"

namespace corvane::services {

namespace {

namespace fs = std::filesystem;

void delete_folder(const shell::result<fs::path>& app_data, const fs::path& folder,
                   const std::vector<data::Profile>& profiles, const std::string& id) {
  if (!app_data) {
    report_undeleted_folder(id, "the application-data folder is unknown: " + app_data.error());
    return;
  }
  if (auto deleted = delete_profile_folder(*app_data, folder, profiles, id); !deleted)
    report_undeleted_folder(id, deleted.error());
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
      report_undeleted_folder(id, lock.error());
      return;
    }
    delete_folder(app_data, folder, lock->profiles(), id);
  }
};

}  // namespace

void delete_removed_folder(const shell::AppHandle& app, const fs::path& folder,
                           const std::vector<data::Profile>& profiles, const std::string& id) {
  delete_folder(app.app_data_dir(), folder, profiles, id);
}

void mark_removed_folder(const shell::AppHandle& app, const fs::path& folder,
                         const std::vector<data::Profile>& profiles, const std::string& id) {
  if (auto app_data = app.app_data_dir())
    (void)services::mark_removed_folder(*app_data, folder, profiles, id);
}

std::function<void()> deletion_on_release(const shell::AppHandle& app,
                                          const state::AppState& app_state, std::string id,
                                          fs::path folder) {
  return PendingDeletion{app_state, app.app_data_dir(), std::move(id), std::move(folder)};
}

void close_removed_view(const shell::AppHandle& app, const state::AppState& app_state,
                        const shell::Webview& view, const data::Profile& removed) {
  if (auto lock = app_state.lock_profiles())
    mark_removed_folder(app, removed.user_data_dir, lock->profiles(), removed.id);
  auto deletion = deletion_on_release(app, app_state, removed.id, removed.user_data_dir);
  if (!view.close(deletion))
    deletion();
}

}  // namespace corvane::services
