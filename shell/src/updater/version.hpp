#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell::updater {

// A semantic version: MAJOR.MINOR.PATCH, an optional pre-release after "-" and optional build
// metadata after "+". Build metadata takes no part in comparisons.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty: a release
  std::string build;

  // Pre-release versions order below their release; identifiers compare one by one, numeric
  // ones as numbers and below alphanumeric ones, and a shorter list that is a prefix first.
  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

// Reads the whole text as a semantic version; no surrounding space, no "v" prefix, no leading
// zeros in numbers.
result<SemVer> read_semver(std::string_view text);

// The version's text, as read_semver reads it.
std::string to_string(const SemVer& version);

}  // namespace shell::updater
