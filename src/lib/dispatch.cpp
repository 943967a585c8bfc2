#include "lib/dispatch.hpp"

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "lib/commands.hpp"
#include "lib/guard.hpp"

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

// Owns the call for the task's life; the arguments are read only inside the body. A body that
// throws fails its own call: the exception's text is the answer.
shell::Task run_async(AsyncCommand body, shell::AppHandle app, shell::Invoke invoke) {
  try {
    Answer answer = co_await body(app, invoke);
    respond(invoke.responder, std::move(answer));
  } catch (...) {
    invoke.responder.reject(exception_text(std::current_exception()));
  }
}

// On the main thread, inside the engine's callback, where an exception would end the process.
Answer run_sync(SyncCommand body, const shell::AppHandle& app, const shell::Invoke& invoke) {
  try {
    return body(app, invoke);
  } catch (...) {
    return shell::fail(exception_text(std::current_exception()));
  }
}

}  // namespace

void dispatch_command(const shell::AppHandle& app, shell::Invoke invoke) {
  for (const auto& command : commands) {
    if (command.name != invoke.command)
      continue;
    if (const auto* sync = std::get_if<SyncCommand>(&command.body)) {
      respond(invoke.responder, run_sync(*sync, app, invoke));
    } else {
      app.spawn(run_async(std::get<AsyncCommand>(command.body), app, std::move(invoke)));
    }
    return;
  }
  invoke.responder.reject(shell::command_not_found(invoke.command));
}

}  // namespace corvane::lib
