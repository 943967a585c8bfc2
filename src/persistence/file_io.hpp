#pragma once

#include <filesystem>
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

enum class Existing {
  replace,  // take the place of whatever the path holds
  keep,     // fail (step create, EEXIST) when the path is taken
};

// Writes `contents` to a new file in the same folder, flushes it to disk and only then
// moves it to `path`, so that `path` never holds a partial file. On failure nothing is left
// behind and `path` is as it was.
file_result<void> write_file_atomically(const std::filesystem::path& path,
                                        std::string_view contents, Existing existing);

}  // namespace corvane::persistence
