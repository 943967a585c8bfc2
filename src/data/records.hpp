#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::data {

// One account of the messaging service. The member order is the order of the keys in every
// written form and of the elements in the array form; do not reorder.
struct Profile {
  std::string id;
  std::string name;
  // Native bytes; may hold sequences that are not UTF-8, which only the writers refuse.
  std::filesystem::path user_data_dir;
  bool unread = false;
  bool is_logged_in = false;
  std::optional<std::string> number;
  bool muted = false;
  std::vector<std::string> tags;
  std::optional<std::string> last_notification_date;

  // Every member owns its contents, so a copy is already independent of the original.
  Profile clone() const { return *this; }
  bool operator==(const Profile&) const = default;
};

// A label that profiles carry by id.
struct GlobalTag {
  std::string id;
  std::string name;
  std::string color;

  bool operator==(const GlobalTag&) const = default;
};

// compact: command replies and event payloads; pretty: the two files.
enum class JsonForm { compact, pretty };

}  // namespace corvane::data
