/*
 * Answers the page's commands that list, add, change and remove global tags. Arguments are read
 * before the TagService is fetched, and the first failure is the answer. Changes go through the
 * service, and the list it returns is sent back through tags_answer.
 */
#include "lib/command_values.hpp"
#include "lib/commands.hpp"
#include "persistence/storage.hpp"
#include "services/tag_service.hpp"
#include "shell/args.hpp"

namespace corvane::lib {

namespace {

using services::TagService;

// Gives the four commands one lookup, so each answers "TagService is not registered" when the
// service is absent.
shell::result<std::shared_ptr<TagService>> tag_service(const shell::AppHandle& app) {
  return managed<TagService>(app, "TagService");
}

}  // namespace

Answer get_tags(const shell::AppHandle& app, const shell::Invoke&) {
  auto service = tag_service(app);
  if (!service)
    return shell::fail(service.error());
  // Takes only the app handle from the service and loads the tags from storage on each call, so no
  // list is kept here.
  return tags_answer(persistence::load_global_tags((*service)->app_handle));
}

Answer add_tag(const shell::AppHandle& app, const shell::Invoke& invoke) {
  shell::Args args(invoke);
  auto name = args.text("name");
  // Tested before color is read, so when both are unreadable the answer is the error for name.
  if (!name)
    return shell::fail(name.error());
  auto color = args.text("color");
  if (!color)
    return shell::fail(color.error());
  auto service = tag_service(app);
  if (!service)
    return shell::fail(service.error());
  return tags_answer((*service)->add_tag(std::move(*name), std::move(*color)));
}

Answer update_tag(const shell::AppHandle& app, const shell::Invoke& invoke) {
  shell::Args args(invoke);
  auto id = args.text("id");
  if (!id)
    return shell::fail(id.error());
  auto name = args.text("name");
  if (!name)
    return shell::fail(name.error());
  auto color = args.text("color");
  if (!color)
    return shell::fail(color.error());
  auto service = tag_service(app);
  if (!service)
    return shell::fail(service.error());
  // The strings can be moved because nothing reads them after this call.
  return tags_answer((*service)->update_tag(std::move(*id), std::move(*name), std::move(*color)));
}

Answer remove_tag(const shell::AppHandle& app, const shell::Invoke& invoke) {
  auto id = shell::Args(invoke).text("id");
  if (!id)
    return shell::fail(id.error());
  auto service = tag_service(app);
  if (!service)
    return shell::fail(service.error());
  return tags_answer((*service)->remove_tag(*id));
}

}  // namespace corvane::lib
