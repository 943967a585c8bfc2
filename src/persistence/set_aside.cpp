/*
 * Saves the given contents beside the file under a name stamped with the UTC second, unless a copy
 * with the same bytes is already there. Nothing is reported to the caller: a write error other
 * than a taken name ends the attempt silently.
 */
#include "persistence/set_aside.hpp"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <string>
#include <system_error>

#include "persistence/file_io.hpp"

namespace corvane::persistence {

namespace {

bool already_kept(const std::filesystem::path& folder, const std::string& prefix,
                  std::string_view contents) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->path().filename().native().starts_with(prefix))
      continue;
    std::error_code ignored;
    // Comparing sizes first avoids reading copies that cannot match; a failed size query gives the
    // largest uintmax_t, so that entry is skipped.
    if (!it->is_regular_file(ignored) || it->file_size(ignored) != contents.size())
      continue;
    auto kept = read_file(it->path());
    if (kept && *kept == contents)
      return true;
  }
  return false;
}

// is_leftover_name in file_io.cpp parses this exact shape, so change both together.
std::string utc_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

void set_aside(const std::filesystem::path& file, std::string_view contents) {
  const std::filesystem::path folder = file.parent_path();
  const std::string prefix = file.filename().string() + ".unreadable-";
  if (already_kept(folder, prefix, contents))
    return;
  // The copy holds what the file held, so it is closed to whoever the file was closed to.
  std::optional<mode_t> mode;
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0)
    mode = info.st_mode & 0777;
  const std::string name = prefix + utc_stamp();
  // Existing::keep refuses a taken name, so a second, different copy within one second ends in
  // "Z-2".
  for (int n = 1; n <= 100; ++n) {
    const std::string numbered = n == 1 ? name : name + "-" + std::to_string(n);
    auto kept = write_file_atomically(folder / numbered, contents, Existing::keep, mode);
    if (kept || kept.error().code != std::errc::file_exists)
      return;
  }
}

}  // namespace corvane::persistence
