#include "lib/dispatch.hpp"

#include <array>
#include <string_view>
#include <variant>

#include "lib/commands.hpp"

namespace corvane::lib {

namespace {

using SyncCommand = Answer (*)(const shell::AppHandle&, const shell::Invoke&);
using AsyncCommand = shell::Awaitable<Answer> (*)(const shell::AppHandle&, const shell::Invoke&);

struct Command {
  std::string_view name;
  std::variant<SyncCommand, AsyncCommand> body;
};

constexpr std::array<Command, 13> commands{{
    {"get_profiles", &get_profiles},
    {"add_profile", &add_profile},
    {"update_profile", &update_profile},
    {"remove_profile", &remove_profile},
    {"get_tags", &get_tags},
    {"add_tag", &add_tag},
    {"update_tag", &update_tag},
    {"remove_tag", &remove_tag},
    {"show_webview_js_style", &show_webview_js_style},
    {"hide_webview", &hide_webview},
    {"hide_all_webviews_js_style", &hide_all_webviews_js_style},
    {"update_login_status", &update_login_status},
    {"detect_login_status", &detect_login_status},
}};

void respond(const shell::Responder& responder, Answer answer) {
  if (answer) {
    responder.resolve_json(std::move(*answer));
  } else {
    responder.reject(std::move(answer.error()));
  }
}

// Owns the call for the task's life; the arguments are read only inside the body.
shell::Task run_async(AsyncCommand body, shell::AppHandle app, shell::Invoke invoke) {
  Answer answer = co_await body(app, invoke);
  respond(invoke.responder, std::move(answer));
}

}  // namespace

void dispatch_command(const shell::AppHandle& app, shell::Invoke invoke) {
  for (const auto& command : commands) {
    if (command.name != invoke.command)
      continue;
    if (const auto* sync = std::get_if<SyncCommand>(&command.body)) {
      respond(invoke.responder, (*sync)(app, invoke));
    } else {
      app.spawn(run_async(std::get<AsyncCommand>(command.body), app, std::move(invoke)));
    }
    return;
  }
  invoke.responder.reject(shell::command_not_found(invoke.command));
}

}  // namespace corvane::lib
