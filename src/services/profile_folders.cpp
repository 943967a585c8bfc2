#include "services/profile_folders.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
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

namespace {

// The folder as it would be deleted, or why it must not be.
shell::result<fs::path> deletable(const fs::path& app_data, const fs::path& folder,
                                  const std::vector<data::Profile>& profiles,
                                  std::string_view removed_id, bool& shared) {
  shared = false;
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
      shared = true;
      return shell::fail("refusing to delete " + folder.string() + ", which profile " + profile.id +
                         " also uses");
    }
  }
  return target;
}

void unmark(const fs::path& folder) {
  std::error_code ignored;
  if (fs::is_regular_file(fs::symlink_status(folder / removal_mark, ignored)))
    fs::remove(folder / removal_mark, ignored);
}

}  // namespace

shell::result<void> delete_profile_folder(const fs::path& app_data, const fs::path& folder,
                                          const std::vector<data::Profile>& profiles,
                                          std::string_view removed_id) {
  bool shared = false;
  auto target = deletable(app_data, folder, profiles, removed_id, shared);
  if (!target) {
    if (shared)
      unmark(resolved(folder));
    return shell::fail(std::move(target.error()));
  }
  std::error_code ec;
  fs::remove_all(*target, ec);
  if (ec)
    return shell::fail(ec.message());
  return {};
}

shell::result<void> mark_removed_folder(const fs::path& app_data, const fs::path& folder,
                                        const std::vector<data::Profile>& profiles,
                                        std::string_view removed_id) {
  bool shared = false;
  auto target = deletable(app_data, folder, profiles, removed_id, shared);
  if (!target)
    return shell::fail(std::move(target.error()));
  std::ofstream mark(*target / removal_mark, std::ios::binary | std::ios::trunc);
  mark << removed_id;
  mark.close();
  if (!mark)
    return shell::fail("cannot mark " + folder.string() + " for deletion");
  return {};
}

void report_undeleted_folder(const std::string& removed_id, const std::string& reason) {
  // One write, so that lines from two threads never interleave.
  std::cerr << ("Failed to delete directory for profile " + removed_id + ": " + reason + "\n");
}

void delete_marked_folders(const fs::path& app_data, const std::vector<data::Profile>& profiles) {
  // Listed first, without exceptions: a tidying step must not stop the start.
  std::vector<fs::path> marked;
  std::error_code ec;
  for (fs::directory_iterator it(app_data, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_error;
    // A link is not ours to follow: the mark is written in the folder itself.
    if (it->is_symlink(entry_error) || !it->is_directory(entry_error) ||
        !fs::is_regular_file(fs::symlink_status(it->path() / removal_mark, entry_error))) {
      continue;
    }
    marked.push_back(it->path());
  }
  for (const auto& folder : marked) {
    std::ifstream mark(folder / removal_mark, std::ios::binary);
    std::string id((std::istreambuf_iterator<char>(mark)), std::istreambuf_iterator<char>());
    // Every listed profile counts here, its id whatever it is: a removal whose save failed
    // still lists the profile, and the folder is still its own.
    const fs::path target = resolved(folder);
    const bool used = std::any_of(profiles.begin(), profiles.end(), [&](const data::Profile& p) {
      return !p.user_data_dir.empty() && overlap(target, resolved(p.user_data_dir));
    });
    if (used) {
      unmark(folder);
      continue;
    }
    if (auto deleted = delete_profile_folder(app_data, folder, profiles, id); !deleted)
      report_undeleted_folder(id, deleted.error());
  }
}

}  // namespace corvane::services
