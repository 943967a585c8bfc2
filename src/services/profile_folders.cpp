#include "services/profile_folders.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace corvane::services {

namespace {

namespace fs = std::filesystem;

// The path as the system would reach it, for comparing two spellings of one folder.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::weakly_canonical(path, ec);
  if (ec)
    result = path.lexically_normal();
  if (!result.has_filename() && result.has_relative_path())
    result = result.parent_path();
  return result;
}

// Whether `inner` is `outer` itself (`or_same`) or lies below it.
bool within(const fs::path& inner, const fs::path& outer, bool or_same) {
  auto [outer_end, inner_at] =
      std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  if (outer_end != outer.end())
    return false;
  return or_same || inner_at != inner.end();
}

bool overlap(const fs::path& a, const fs::path& b) {
  return within(a, b, true) || within(b, a, true);
}

bool exists_on_disk(const fs::path& path) {
  std::error_code ec;
  // A dangling link counts: the engine would follow it.
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

fs::path next_profile_folder(const fs::path& app_data, const std::vector<data::Profile>& profiles) {
  std::vector<fs::path> used;
  used.reserve(profiles.size());
  for (const auto& profile : profiles)
    used.push_back(resolved(profile.user_data_dir));

  for (std::size_t number = profiles.size();; ++number) {
    fs::path candidate = app_data / ("profile_" + std::to_string(number));
    const fs::path candidate_resolved = resolved(candidate);
    const bool named = std::find(used.begin(), used.end(), candidate_resolved) != used.end();
    if (!named && !exists_on_disk(candidate))
      return candidate;
  }
}

shell::result<void> delete_profile_folder(const fs::path& app_data, const fs::path& folder,
                                          const std::vector<data::Profile>& profiles,
                                          std::string_view removed_id) {
  const fs::path target = resolved(folder);
  if (!exists_on_disk(target))
    return shell::fail(std::make_error_code(std::errc::no_such_file_or_directory).message());
  if (!within(target, resolved(app_data), false)) {
    return shell::fail("refusing to delete " + folder.string() +
                       ", which is not inside the application-data folder " + app_data.string());
  }
  // A browser-data folder is a folder; a path that names one of our files must not take it along.
  if (std::error_code ec; !fs::is_directory(target, ec))
    return shell::fail("refusing to delete " + folder.string() + ", which is not a folder");
  for (const auto& profile : profiles) {
    // An empty path names no folder; resolved, it would seem to hold every folder.
    if (profile.id != removed_id && !profile.user_data_dir.empty() &&
        overlap(target, resolved(profile.user_data_dir))) {
      return shell::fail("refusing to delete " + folder.string() + ", which profile " + profile.id +
                         " also uses");
    }
  }
  std::error_code ec;
  fs::remove_all(target, ec);
  if (ec)
    return shell::fail(ec.message());
  return {};
}

}  // namespace corvane::services
