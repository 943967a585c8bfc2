#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.hpp"
#include "shell/result.hpp"
#include "state/webview_placement.hpp"

namespace corvane::state {

namespace detail {
struct ProfileList;
struct PlacementMap;
}  // namespace detail

// Holds the profile list's lock for one whole operation (ProfileService keeps it across the
// change, the file write and the events). The list may be read and changed through it until
// the guard is destroyed, which releases the lock on every path out.
class ProfilesLock {
 public:
  std::vector<data::Profile>& profiles() { return *profiles_; }
  std::vector<data::Profile>* operator->() { return profiles_; }

 private:
  friend class AppState;
  ProfilesLock(std::unique_lock<std::mutex> lock, std::vector<data::Profile>& profiles)
      : lock_(std::move(lock)), profiles_(&profiles) {}

  std::unique_lock<std::mutex> lock_;
  std::vector<data::Profile>* profiles_;
};

// The in-memory profile list (the master copy of profiles.json) and the placement of every
// opened messaging view, each behind its own lock. Copies share the same list and map.
//
// Every accessor takes one lock, does one step and hands out copies. Taking a lock can fail;
// the accessor then changes nothing and fails with "failed to lock the profile list: ..." or
// "failed to lock the placement map: ...". A caller that needs both locks takes the profile
// list first.
class AppState {
 public:
  // Takes over the loaded list; the placement map starts empty.
  explicit AppState(std::vector<data::Profile> profiles);

  shell::result<std::vector<data::Profile>> list_profiles() const;
  // The first profile, in list order, whose id equals `id` byte for byte.
  shell::result<std::optional<data::Profile>> find_profile(std::string_view id) const;
  shell::result<ProfilesLock> lock_profiles() const;

  shell::result<std::optional<WebviewPlacement>> get_placement(std::string_view label) const;
  // Adds the entry or replaces its value.
  shell::result<void> set_placement(std::string label, WebviewPlacement placement) const;
  // Nothing happens when there is no entry.
  shell::result<void> remove_placement(std::string_view label) const;
  // In no particular order.
  shell::result<std::vector<std::string>> webview_labels() const;

 private:
  std::shared_ptr<detail::ProfileList> profiles_;
  std::shared_ptr<detail::PlacementMap> placements_;
};

}  // namespace corvane::state
