/*
 * Turns lists of profiles and tags into command answers: a failed list passes its error text on
 * unchanged, a loaded one becomes compact JSON.
 */
#include "lib/command_values.hpp"

#include "data/json_writer.hpp"

namespace corvane::lib {

Answer profiles_answer(const shell::result<std::vector<data::Profile>>& profiles) {
  if (!profiles)
    return shell::fail(profiles.error());
  return data::serialize_profiles(*profiles, data::JsonForm::compact);
}

Answer tags_answer(const shell::result<std::vector<data::GlobalTag>>& tags) {
  if (!tags)
    return shell::fail(tags.error());
  return data::serialize_global_tags(*tags, data::JsonForm::compact);
}

}  // namespace corvane::lib
