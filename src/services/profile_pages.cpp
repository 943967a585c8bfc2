// What the messaging pages report: their titles and their login state.

#include <algorithm>
#include <iostream>

#include "data/json_writer.hpp"
#include "persistence/storage.hpp"
#include "services/local_time.hpp"
#include "services/login_script.hpp"
#include "services/profile_service.hpp"

namespace corvane::services {

namespace {

data::Profile* find(std::vector<data::Profile>& profiles, const std::string& id) {
  auto found = std::find_if(profiles.begin(), profiles.end(),
                            [&](const data::Profile& p) { return p.id == id; });
  return found == profiles.end() ? nullptr : &*found;
}

void emit_profile_updated(const shell::AppHandle& app, const data::Profile& profile) {
  // A profile that was just saved always has a JSON form; a failed send is only lost news.
  if (auto payload = data::profile_to_json(profile))
    (void)app.emit("profile-updated", *payload);
}

}  // namespace

void ProfileService::on_title_changed(const std::string& label, const std::string& title,
                                      const shell::Webview& view) const {
  // Before the lock: the evaluation is only handed over, and needs nothing of the list.
  (void)run_login_status_script(view, label);

  auto lock = app_state.lock_profiles();
  if (!lock) {
    std::cerr << (lock.error() + "\n");
    return;
  }
  auto& profiles = lock->profiles();
  data::Profile* profile = find(profiles, label);
  if (!profile)
    return;

  profile->unread = !title.empty() && title.front() == '(';
  if (profile->unread)
    profile->last_notification_date = local_rfc3339_now();
  const data::Profile changed = *profile;

  // The hook has no caller to answer, so a failed save can only be told on standard error.
  if (auto saved = persistence::save_profiles(app_handle, profiles); !saved) {
    std::cerr << (saved.error() + "\n");
    return;
  }
  emit_profile_updated(app_handle, changed);
  (void)app_handle.emit("title-changed", shell::json::array({label, title}));
}

shell::result<void> ProfileService::update_login_status(const std::string& profile_id,
                                                        bool is_logged_in) const {
  auto lock = app_state.lock_profiles();
  if (!lock)
    return shell::fail(std::move(lock.error()));
  auto& profiles = lock->profiles();
  data::Profile* profile = find(profiles, profile_id);
  if (!profile || profile->is_logged_in == is_logged_in)
    return {};

  profile->is_logged_in = is_logged_in;
  const data::Profile changed = *profile;
  if (auto saved = persistence::save_profiles(app_handle, profiles); !saved)
    return shell::fail(std::move(saved.error()));
  emit_profile_updated(app_handle, changed);
  return {};
}

shell::result<void> ProfileService::run_login_status_script(const shell::Webview& view,
                                                            const std::string& profile_id) const {
  return view.eval(fill_login_status_script(profile_id));
}

void on_profile_title_changed(const shell::Webview& view, const std::string& title) {
  // Registered by the setup hook before any view exists; without it there is nothing to follow.
  if (auto service = view.app_handle().state<ProfileService>())
    service->on_title_changed(view.label(), title, view);
}

}  // namespace corvane::services
