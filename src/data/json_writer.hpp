#pragma once

#include <string>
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
std::string serialize_global_tags(const std::vector<GlobalTag>& tags, JsonForm form);

// The same record as a generic value, for event payloads; its compact dump equals
// serialize_profile(profile, JsonForm::compact).
shell::result<shell::json> profile_to_json(const Profile& profile);

}  // namespace corvane::data
