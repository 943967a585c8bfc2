#include "persistence/storage.hpp"

#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "data/json_reader.hpp"
#include "data/json_writer.hpp"
#include "data/utf8.hpp"
#include "persistence/file_io.hpp"
#include "persistence/set_aside.hpp"

namespace corvane::persistence {

namespace {

namespace fs = std::filesystem;

struct StoredFile {
  std::string_view name;
};

constexpr StoredFile kProfiles{"profiles.json"};
constexpr StoredFile kGlobalTags{"global-tags.json"};

shell::result<fs::path> file_path(const shell::AppHandle& app, const StoredFile& file) {
  auto folder = app.app_data_dir();
  if (!folder)
    return shell::fail(std::move(folder.error()));
  std::error_code ec;
  // Looked at on every access, so a folder removed while the program runs is made again.
  if (!fs::is_directory(*folder, ec)) {
    fs::create_directories(*folder, ec);
    if (ec)
      return shell::fail("failed to create app data directory: " + ec.message());
  }
  return *folder / file.name;
}

std::string failure(const StoredFile& file, const FileError& error) {
  std::string message;
  switch (error.step) {
    case FileError::Step::open:
      message = "failed to open ";
      break;
    case FileError::Step::read:
      message = "failed to read ";
      break;
    case FileError::Step::create:
      message = "failed to create ";
      break;
    case FileError::Step::write:
      message = "failed to write to ";
      break;
  }
  message += file.name;
  message += ": ";
  message += error.code.message();
  return message;
}

bool only_whitespace(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

template <class Record, class Parse>
shell::result<std::vector<Record>> load(const shell::AppHandle& app, const StoredFile& file,
                                        Parse parse) {
  auto path = file_path(app, file);
  if (!path)
    return shell::fail(std::move(path.error()));
  // Every run begins with a load: the first use of the folder since a save was killed.
  remove_leftovers(*path);
  std::error_code ec;
  const auto status = fs::status(*path, ec);
  if (ec || !fs::exists(status))
    return std::vector<Record>{};

  auto contents = read_file(*path);
  if (!contents)
    return shell::fail(failure(file, contents.error()));
  if (!data::is_valid_utf8(*contents)) {
    return shell::fail("failed to read " + std::string(file.name) +
                       ": contents are not valid UTF-8");
  }
  auto records = parse(*contents);
  if (records)
    return std::move(*records);
  // Unreadable contents count as an empty list, which the next save would write over. An
  // empty or blank file holds nothing worth keeping.
  if (!only_whitespace(*contents))
    set_aside(*path, *contents);
  return std::vector<Record>{};
}

shell::result<void> save(const fs::path& path, const StoredFile& file,
                         std::span<const std::string_view> text) {
  auto written = write_file_atomically(path, text, Existing::replace);
  if (!written)
    return shell::fail(failure(file, written.error()));
  return {};
}

}  // namespace

shell::result<fs::path> get_profiles_path(const shell::AppHandle& app) {
  return file_path(app, kProfiles);
}

shell::result<fs::path> get_global_tags_path(const shell::AppHandle& app) {
  return file_path(app, kGlobalTags);
}

shell::result<std::vector<data::Profile>> load_profiles(const shell::AppHandle& app) {
  return load<data::Profile>(app, kProfiles, data::parse_profiles);
}

shell::result<std::vector<data::GlobalTag>> load_global_tags(const shell::AppHandle& app) {
  return load<data::GlobalTag>(app, kGlobalTags, data::parse_global_tags);
}

shell::result<void> save_profiles(const shell::AppHandle& app,
                                  const std::vector<data::Profile>& profiles) {
  auto path = get_profiles_path(app);
  if (!path)
    return shell::fail(std::move(path.error()));
  auto text = data::serialize_profiles_in_pieces(profiles, data::JsonForm::pretty);
  if (!text) {
    return shell::fail("failed to serialize profiles: " + text.error());
  }
  return save(*path, kProfiles, text->pieces());
}

shell::result<void> save_global_tags(const shell::AppHandle& app,
                                     const std::vector<data::GlobalTag>& tags) {
  auto path = get_global_tags_path(app);
  if (!path)
    return shell::fail(std::move(path.error()));
  // Tags have no path, so their text always comes out.
  const std::string text = data::serialize_global_tags(tags, data::JsonForm::pretty);
  const std::string_view whole = text;
  return save(*path, kGlobalTags, std::span<const std::string_view>(&whole, 1));
}

}  // namespace corvane::persistence
