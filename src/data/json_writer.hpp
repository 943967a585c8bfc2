#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace corvane::data {

// The writers produce the stored and sent forms byte for byte: keys in member order, every
// field present (an absent optional as null), only the escapes \" \\ \b \t \n \f \r and \u00xx
// for other control characters, no line feed at the end. Text fields are expected to be UTF-8
// (every reader guarantees it); only `user_data_dir` is checked, because a native path may
// hold bytes without a Unicode form.

shell::result<std::string> serialize_profile(const Profile& profile, JsonForm form);
std::string serialize_global_tag(const GlobalTag& tag, JsonForm form);
shell::result<std::string> serialize_profiles(const std::vector<Profile>& profiles, JsonForm form);

// A written list as the consecutive pieces it was written in (a large list is written by
// several threads), for a save that hands them to the file as they are: joining megabytes
// into one string costs a copy.
class WrittenText {
 public:
  WrittenText() = default;
  explicit WrittenText(std::string_view text);
  void add(std::unique_ptr<char[]> bytes, std::size_t size);

  const std::vector<std::string_view>& pieces() const { return pieces_; }
  std::size_t size() const { return size_; }
  std::string joined() const;

 private:
  std::vector<std::unique_ptr<char[]>> storage_;
  std::vector<std::string_view> pieces_;
  std::size_t size_ = 0;
};

// The same bytes as serialize_profiles, in pieces.
shell::result<WrittenText> serialize_profiles_in_pieces(const std::vector<Profile>& profiles,
                                                        JsonForm form);
std::string serialize_global_tags(const std::vector<GlobalTag>& tags, JsonForm form);

// The same record as a generic value, for event payloads; its compact dump equals
// serialize_profile(profile, JsonForm::compact).
shell::result<shell::json> profile_to_json(const Profile& profile);

}  // namespace corvane::data
