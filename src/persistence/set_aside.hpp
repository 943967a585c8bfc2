#pragma once

#include <filesystem>
#include <string_view>

namespace corvane::persistence {

// Keeps `contents`, which could not be read as a list, beside `file` as
// <file name>.unreadable-<UTC time, e.g. 20261217T201500Z>[-<n>], unless a copy with the same
// bytes is already there. Best effort and silent: a load that reads an empty list must not
// fail or write diagnostics because the copy could not be made.
void set_aside(const std::filesystem::path& file, std::string_view contents);

}  // namespace corvane::persistence
