#include "lib/command_values.hpp"
#include "lib/commands.hpp"
#include "shell/args.hpp"
#include "state/app_state.hpp"

// The messaging views come later; until then each command reads its arguments as it will and
// then says so.

namespace corvane::lib {

namespace {

shell::result<std::shared_ptr<state::AppState>> app_state(const shell::AppHandle& app) {
  return managed<state::AppState>(app, "AppState");
}

Answer not_implemented(const shell::Invoke& invoke) {
  return shell::fail("Command " + invoke.command + " is not implemented yet");
}

}  // namespace

shell::Awaitable<Answer> show_webview_js_style(const shell::AppHandle& app,
                                               const shell::Invoke& invoke) {
  auto state = app_state(app);
  if (!state)
    co_return shell::fail(state.error());
  shell::Args args(invoke);
  auto id = args.text("id");
  if (!id)
    co_return shell::fail(id.error());
  for (const char* key : {"x", "y", "width", "height"}) {
    if (auto number = args.number(key); !number)
      co_return shell::fail(number.error());
  }
  co_return not_implemented(invoke);
}

shell::Awaitable<Answer> hide_webview(const shell::AppHandle& app, const shell::Invoke& invoke) {
  auto state = app_state(app);
  if (!state)
    co_return shell::fail(state.error());
  auto id = shell::Args(invoke).text("id");
  if (!id)
    co_return shell::fail(id.error());
  co_return not_implemented(invoke);
}

shell::Awaitable<Answer> hide_all_webviews_js_style(const shell::AppHandle& app,
                                                    const shell::Invoke& invoke) {
  auto state = app_state(app);
  if (!state)
    co_return shell::fail(state.error());
  co_return not_implemented(invoke);
}

}  // namespace corvane::lib
