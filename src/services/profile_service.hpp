#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "shell/app_handle.hpp"
#include "shell/result.hpp"
#include "shell/webview.hpp"
#include "state/app_state.hpp"

namespace corvane::services {

// The one owner of every change to the profile list. Copies share the same AppState.
//
// Each operation holds the profile-list lock from its first look at the list until after its
// save and its events, so profiles.json is written in the order of the changes. Events are
// queued by the shell, never waited for, so an operation on a worker thread cannot block on
// the main thread while it holds the lock.
struct ProfileService {
  shell::AppHandle app_handle;
  state::AppState app_state;

  // Appends a profile with a fresh id and a browser-data folder not yet on disk.
  shell::result<std::vector<data::Profile>> add_profile(std::string name,
                                                        std::optional<std::string> number) const;
  // Drops every profile with the id, closes its view and deletes its browser-data folder (once
  // the engine has let go of it, when the view exists).
  shell::result<std::vector<data::Profile>> remove_profile(const std::string& id) const;
  // Replaces the first profile with the record's id, whole.
  shell::result<std::vector<data::Profile>> update_profile(data::Profile profile) const;

  // A messaging page's title: unread state and time of the last notification; sends
  // "profile-updated" and then "title-changed".
  void on_title_changed(const std::string& label, const std::string& title,
                        const shell::Webview& view) const;
  // What the login script reports; saves and sends "profile-updated" only on a change.
  shell::result<void> update_login_status(const std::string& profile_id, bool is_logged_in) const;
  // Hands the login script to the view and returns at once; any thread, no lock.
  shell::result<void> run_login_status_script(const shell::Webview& view,
                                              const std::string& profile_id) const;
};

// The title hook of every messaging view: reaches the registered ProfileService.
void on_profile_title_changed(const shell::Webview& view, const std::string& title);

}  // namespace corvane::services
