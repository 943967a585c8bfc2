#pragma once

#include <string>
#include <vector>

#include "data/records.hpp"
#include "shell/app_handle.hpp"
#include "shell/result.hpp"

namespace corvane::services {

// Works on global-tags.json through the handle; keeps no copy of the tags. Each operation
// reads the file anew and rewrites it whole only when it goes ahead. Names and ids compare
// byte for byte. The tag commands run one at a time on the main thread, which is what keeps
// two read-change-write rounds from overlapping.
struct TagService {
  shell::AppHandle app_handle;

  // A name that a tag already has adds nothing and writes nothing.
  shell::result<std::vector<data::GlobalTag>> add_tag(std::string name, std::string color) const;
  // A name that another tag has, or an id that no tag has, changes and writes nothing.
  shell::result<std::vector<data::GlobalTag>> update_tag(std::string id, std::string name,
                                                         std::string color) const;
  // Refused while a profile in profiles.json carries the id; drops every tag with it.
  shell::result<std::vector<data::GlobalTag>> remove_tag(const std::string& id) const;
};

}  // namespace corvane::services
