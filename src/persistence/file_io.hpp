#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <tl/expected.hpp>

namespace corvane::persistence {

// The step of a file operation that failed and the system's reason, for the caller to name.
struct FileError {
  enum class Step { open, read, create, write } step;
  std::error_code code;
};

template <class T>
using file_result = tl::expected<T, FileError>;

// The whole contents of the file.
file_result<std::string> read_file(const std::filesystem::path& path);

// Where writing to `path` in place would land: every symbolic link followed, a relative one
// from the link's own folder, down to the first name that is not a link, present or not.
// Fails (step create) where opening the path would: a loop of links, a folder on the way that
// cannot be searched.
struct LinkTarget {
  std::filesystem::path path;
  bool exists;
  struct stat info;  // of the target when it exists
};
file_result<LinkTarget> resolve_links(const std::filesystem::path& path);

enum class Existing {
  replace,  // take the place of whatever the path holds
  keep,     // fail (step create, EEXIST) when the path is taken
};

// Writes `contents` to a new file in the folder of the file that `path` names (through its
// links), flushes it to disk and only then moves it there, so that the file never holds a
// partial text and the links stay. On failure nothing is left
// behind and `path` is as it was.
// The file gets `mode`, or else the mode of the file it replaces, or else the default that the
// umask leaves. A file that writing in place could not open is not replaced (step create).
file_result<void> write_file_atomically(const std::filesystem::path& path,
                                        std::string_view contents, Existing existing,
                                        std::optional<mode_t> mode = std::nullopt);
// The same with the contents in consecutive pieces.
file_result<void> write_file_atomically(const std::filesystem::path& path,
                                        std::span<const std::string_view> contents,
                                        Existing existing,
                                        std::optional<mode_t> mode = std::nullopt);

// Removes what saves of `file` (through its links) that were killed part way left behind:
// temporary files of the names that the writer above gives them, whose writer no longer
// holds them. Nothing else in the folder is touched. Best effort and silent.
void remove_leftovers(const std::filesystem::path& file);

}  // namespace corvane::persistence
