#include "services/tag_service.hpp"

#include <algorithm>

#include "persistence/storage.hpp"
#include "services/uuid.hpp"

namespace corvane::services {

namespace {

using Tags = std::vector<data::GlobalTag>;

shell::result<Tags> saved(const shell::AppHandle& app, Tags tags) {
  if (auto written = persistence::save_global_tags(app, tags); !written)
    return shell::fail(std::move(written.error()));
  return tags;
}

}  // namespace

shell::result<Tags> TagService::add_tag(std::string name, std::string color) const {
  auto tags = persistence::load_global_tags(app_handle);
  if (!tags)
    return tags;
  if (std::any_of(tags->begin(), tags->end(), [&](const auto& t) { return t.name == name; }))
    return tags;
  tags->push_back({new_uuid_v4(), std::move(name), std::move(color)});
  return saved(app_handle, std::move(*tags));
}

shell::result<Tags> TagService::update_tag(std::string id, std::string name,
                                           std::string color) const {
  auto tags = persistence::load_global_tags(app_handle);
  if (!tags)
    return tags;
  // The tag's own name does not count, so a tag can keep its name under a new colour.
  if (std::any_of(tags->begin(), tags->end(),
                  [&](const auto& t) { return t.id != id && t.name == name; }))
    return tags;
  auto found = std::find_if(tags->begin(), tags->end(), [&](const auto& t) { return t.id == id; });
  if (found == tags->end())
    return tags;
  found->name = std::move(name);
  found->color = std::move(color);
  return saved(app_handle, std::move(*tags));
}

shell::result<Tags> TagService::remove_tag(const std::string& id) const {
  // The file, not the in-memory list: every profile change is saved before its operation
  // ends, and a save replaces the file whole, so this read never sees half a list.
  auto profiles = persistence::load_profiles(app_handle);
  if (!profiles)
    return shell::fail(std::move(profiles.error()));
  for (const auto& profile : *profiles) {
    if (std::find(profile.tags.begin(), profile.tags.end(), id) != profile.tags.end())
      return shell::fail("Cannot delete tag that is assigned to profiles");
  }
  auto tags = persistence::load_global_tags(app_handle);
  if (!tags)
    return tags;
  std::erase_if(*tags, [&](const auto& t) { return t.id == id; });
  return saved(app_handle, std::move(*tags));
}

}  // namespace corvane::services
