#include <iostream>

#include "lib/command_values.hpp"
#include "lib/commands.hpp"
#include "services/profile_service.hpp"
#include "shell/args.hpp"

namespace corvane::lib {

shell::Awaitable<Answer> update_login_status(const shell::AppHandle& app,
                                             const shell::Invoke& invoke) {
  shell::Args args(invoke);
  auto profile_id = args.text("profileId");
  if (!profile_id)
    co_return shell::fail(profile_id.error());
  auto logged_in = args.boolean("isLoggedIn");
  if (!logged_in)
    co_return shell::fail(logged_in.error());
  auto service = managed<services::ProfileService>(app, "ProfileService");
  if (!service)
    co_return shell::fail(service.error());
  // A messaging page reports for its own profile only; the front-end's page for any.
  const std::string& view = invoke.caller.webview;
  if (view != "main" && *profile_id != view)
    co_return null_answer;
  if (auto updated = (*service)->update_login_status(*profile_id, *logged_in); !updated)
    co_return shell::fail(updated.error());
  co_return null_answer;
}

shell::Awaitable<Answer> detect_login_status(const shell::AppHandle&, const shell::Invoke& invoke) {
  shell::Args args(invoke);
  auto profile_id = args.text("profileId");
  if (!profile_id)
    co_return shell::fail(profile_id.error());
  auto logged_in = args.boolean("isLoggedIn");
  if (!logged_in)
    co_return shell::fail(logged_in.error());
  // One write, so that lines of commands running side by side never interleave.
  std::string line = *profile_id + ": " + (*logged_in ? "true" : "false") + "\n";
  std::cout << line << std::flush;
  co_return null_answer;
}

}  // namespace corvane::lib
