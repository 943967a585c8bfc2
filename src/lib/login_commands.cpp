#include <iostream>

#include "lib/command_values.hpp"
#include "lib/commands.hpp"
#include "services/profile_service.hpp"
#include "shell/args.hpp"

namespace corvane::lib {

namespace {

// What a page reports about a profile's login; both login commands take it.
struct LoginReport {
  std::string profile_id;
  bool logged_in;
};

shell::result<LoginReport> read_login_report(const shell::Invoke& invoke) {
  shell::Args args(invoke);
  auto profile_id = args.text("profileId");
  if (!profile_id)
    return shell::fail(profile_id.error());
  auto logged_in = args.boolean("isLoggedIn");
  if (!logged_in)
    return shell::fail(logged_in.error());
  return LoginReport{std::move(*profile_id), *logged_in};
}

}  // namespace

shell::Awaitable<Answer> update_login_status(const shell::AppHandle& app,
                                             const shell::Invoke& invoke) {
  auto report = read_login_report(invoke);
  if (!report)
    co_return shell::fail(report.error());
  auto service = managed<services::ProfileService>(app, "ProfileService");
  if (!service)
    co_return shell::fail(service.error());
  // A messaging page reports for its own profile only; the front-end's page for any.
  const std::string& view = invoke.caller.webview;
  if (view != "main" && report->profile_id != view)
    co_return null_answer;
  if (auto updated = (*service)->update_login_status(report->profile_id, report->logged_in);
      !updated)
    co_return shell::fail(updated.error());
  co_return null_answer;
}

shell::Awaitable<Answer> detect_login_status(const shell::AppHandle&, const shell::Invoke& invoke) {
  auto report = read_login_report(invoke);
  if (!report)
    co_return shell::fail(report.error());
  // One write, so that lines of commands running side by side never interleave.
  std::string line = report->profile_id + ": " + (report->logged_in ? "true" : "false") + "\n";
  std::cout << line << std::flush;
  co_return null_answer;
}

}  // namespace corvane::lib
