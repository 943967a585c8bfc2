/*
 * Gives tests a way to plant and inspect raw bytes and folder contents without going through the
 * storage code they check. The sample profiles depend only on the arguments, so a second call with
 * the same ones yields an equal list to compare with.
 */
#pragma once

// Small helpers over real files and processes for the storage tests.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "data/records.hpp"

namespace corvane::persistence::testing {

// Truncates an existing file in place, so its mode stays and a symbolic link is followed.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The names in a folder, sorted.
inline std::set<std::string> entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline std::vector<data::Profile> sample_profiles(int count, const std::string& prefix = "p") {
  std::vector<data::Profile> list;
  for (int i = 0; i < count; ++i) {
    data::Profile p;
    p.id = prefix + std::to_string(i);
    // Quotes need escaping in JSON, and C3 A9 is a two-byte UTF-8 character.
    p.name = "Cuenta \"" + std::to_string(i) + "\" \xC3\xA9";
    p.user_data_dir = "/data/" + p.id;
    // Optional and boolean fields vary with the index: profile 0 is unread with a number, 1 is
    // read without one, 3 is read with one.
    p.unread = i % 2 == 0;
    p.number =
        i % 3 == 0 ? std::optional<std::string>("+34 600 " + std::to_string(i)) : std::nullopt;
    p.tags = {"t1", "t" + std::to_string(i)};
    p.last_notification_date = "2026-12-17T20:15:00+01:00";
    list.push_back(std::move(p));
  }
  return list;
}

using ::corvane::testing::run_in_child;

}  // namespace corvane::persistence::testing
