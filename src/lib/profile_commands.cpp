/*
 * Answers the page's commands that list, add, change and remove profiles. A command with arguments
 * reads them first, then fetches the registered ProfileService and hands the service's result to
 * profiles_answer. The first failure on that path ends the command with its error text, so a call
 * with an unreadable argument never reaches the service.
 */
#include "data/json_reader.hpp"
#include "lib/command_values.hpp"
#include "lib/commands.hpp"
#include "services/profile_service.hpp"
#include "shell/args.hpp"

namespace corvane::lib {

namespace {

using services::ProfileService;

shell::result<std::shared_ptr<ProfileService>> profile_service(const shell::AppHandle& app) {
  return managed<ProfileService>(app, "ProfileService");
}

}  // namespace

Answer get_profiles(const shell::AppHandle& app, const shell::Invoke&) {
  auto service = profile_service(app);
  if (!service)
    return shell::fail(service.error());
  // Listing reads the service's app_state directly, while the other commands go through the
  // service's own methods.
  return profiles_answer((*service)->app_state.list_profiles());
}

Answer add_profile(const shell::AppHandle& app, const shell::Invoke& invoke) {
  shell::Args args(invoke);
  auto name = args.text("name");
  if (!name)
    return shell::fail(name.error());
  // The test below asks whether the argument could be read; what was read goes to the service as
  // it is.
  auto number = args.optional_text("number");
  if (!number)
    return shell::fail(number.error());
  auto service = profile_service(app);
  if (!service)
    return shell::fail(service.error());
  return profiles_answer((*service)->add_profile(std::move(*name), std::move(*number)));
}

Answer update_profile(const shell::AppHandle& app, const shell::Invoke& invoke) {
  // The value passes through the same RecordReader rules as profile text, so a malformed profile
  // fails before the service is fetched.
  auto profile = shell::Args(invoke).value(
      "profile", [](const shell::json& value) { return data::deserialize_profile(value); });
  if (!profile)
    return shell::fail(profile.error());
  auto service = profile_service(app);
  if (!service)
    return shell::fail(service.error());
  return profiles_answer((*service)->update_profile(std::move(*profile)));
}

Answer remove_profile(const shell::AppHandle& app, const shell::Invoke& invoke) {
  auto id = shell::Args(invoke).text("id");
  if (!id)
    return shell::fail(id.error());
  auto service = profile_service(app);
  if (!service)
    return shell::fail(service.error());
  return profiles_answer((*service)->remove_profile(*id));
}

}  // namespace corvane::lib
