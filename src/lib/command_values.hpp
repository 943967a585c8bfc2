#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "data/records.hpp"
#include "lib/commands.hpp"
#include "shell/app_handle.hpp"

namespace corvane::lib {

// A value the setup hook registered; it is there before the first command can arrive.
template <class T>
shell::result<std::shared_ptr<T>> managed(const shell::AppHandle& app, const char* name) {
  auto value = app.state<T>();
  if (!value)
    return shell::fail(std::string(name) + " is not registered");
  return value;
}

// Lists in the compact form of their records.
Answer profiles_answer(const shell::result<std::vector<data::Profile>>& profiles);
Answer tags_answer(const shell::result<std::vector<data::GlobalTag>>& tags);

inline constexpr const char* null_answer = "null";

}  // namespace corvane::lib
