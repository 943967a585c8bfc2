/*
 * Keeps the profile list and the view placements, each together with the mutex that guards it.
 * Every accessor goes through the same steps: lock with take(), turn a failed lock into the
 * returned error, then work on the data while the lock is held. Results are built before the lock
 * is released. Only lock_profiles hands its lock on to the caller.
 */
#include "state/app_state.hpp"

#include <functional>
#include <system_error>
#include <unordered_map>

namespace corvane::state {

namespace detail {

struct ProfileList {
  std::mutex mutex;
  std::vector<data::Profile> profiles;
};

// Lets the map be searched with a string_view, without making a key.
struct LabelHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view label) const {
    return std::hash<std::string_view>{}(label);
  }
};

// std::equal_to<> is needed beside the transparent hash: only with both does find() take a
// string_view, as get_placement and remove_placement do.
struct PlacementMap {
  std::mutex mutex;
  std::unordered_map<std::string, WebviewPlacement, LabelHash, std::equal_to<>> placements;
};

}  // namespace detail

namespace {

// std::mutex reports a failed lock by throwing std::system_error; catching it here lets the
// accessors return an ordinary error. The name only goes into the message.
shell::result<std::unique_lock<std::mutex>> take(std::mutex& mutex, std::string_view name) {
  try {
    return std::unique_lock(mutex);
  } catch (const std::system_error& error) {
    return shell::fail("failed to lock the " + std::string(name) + ": " + error.code().message());
  }
}

constexpr std::string_view kList = "profile list";
constexpr std::string_view kMap = "placement map";

}  // namespace

AppState::AppState(std::vector<data::Profile> profiles)
    : profiles_(std::make_shared<detail::ProfileList>()),
      placements_(std::make_shared<detail::PlacementMap>()) {
  profiles_->profiles = std::move(profiles);
}

shell::result<std::vector<data::Profile>> AppState::list_profiles() const {
  auto lock = take(profiles_->mutex, kList);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  return profiles_->profiles;
}

shell::result<std::optional<data::Profile>> AppState::find_profile(std::string_view id) const {
  auto lock = take(profiles_->mutex, kList);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  for (const auto& profile : profiles_->profiles) {
    if (profile.id == id)
      return profile.clone();
  }
  return std::nullopt;
}

shell::result<ProfilesLock> AppState::lock_profiles() const {
  auto lock = take(profiles_->mutex, kList);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  // The lock moves into the guard, so the mutex stays held after this returns. The guard points
  // into the shared list, so some AppState copy must outlive it, and its thread must not call
  // another profile accessor meanwhile: std::mutex cannot be locked twice by one thread.
  return ProfilesLock(std::move(*lock), profiles_->profiles);
}

shell::result<std::optional<WebviewPlacement>> AppState::get_placement(
    std::string_view label) const {
  auto lock = take(placements_->mutex, kMap);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  auto it = placements_->placements.find(label);
  if (it == placements_->placements.end())
    return std::nullopt;
  return it->second;
}

shell::result<void> AppState::set_placement(std::string label, WebviewPlacement placement) const {
  auto lock = take(placements_->mutex, kMap);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  placements_->placements.insert_or_assign(std::move(label), placement);
  return {};
}

shell::result<void> AppState::remove_placement(std::string_view label) const {
  auto lock = take(placements_->mutex, kMap);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  // Erasing through the iterator means no std::string key has to be made from the label.
  auto it = placements_->placements.find(label);
  if (it != placements_->placements.end())
    placements_->placements.erase(it);
  return {};
}

shell::result<std::vector<std::string>> AppState::webview_labels() const {
  auto lock = take(placements_->mutex, kMap);
  if (!lock)
    return shell::fail(std::move(lock.error()));
  std::vector<std::string> labels;
  labels.reserve(placements_->placements.size());
  for (const auto& entry : placements_->placements)
    labels.push_back(entry.first);
  return labels;
}

}  // namespace corvane::state
