#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/records.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace corvane::data {

// Both readers apply the same field rules and give the same messages; see record_reader.cpp.

// From an already parsed value (the page's `profile` argument); members are read in the order
// they stand in the object.
shell::result<Profile> deserialize_profile(const shell::json& value);
shell::result<GlobalTag> deserialize_global_tag(const shell::json& value);
// The tolerant reader of a profile's `tags`: strings, and the string "name" of objects;
// everything else is dropped. Fails only when the value is not an array.
shell::result<std::vector<std::string>> deserialize_tags(const shell::json& value);

// From text, strictly: one JSON value and only JSON whitespace after it, no byte-order mark,
// arrays and objects at most 127 deep, a record's own key at most once per object.
shell::result<Profile> parse_profile(std::string_view text);
shell::result<GlobalTag> parse_global_tag(std::string_view text);
shell::result<std::vector<std::string>> parse_tags(std::string_view text);
// The files' contents: one array of records; any failing element fails the whole list.
shell::result<std::vector<Profile>> parse_profiles(std::string_view text);
shell::result<std::vector<GlobalTag>> parse_global_tags(std::string_view text);

}  // namespace corvane::data
