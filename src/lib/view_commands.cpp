// The messaging views: one per profile, labelled with its id, over the rectangle the front-end
// measures. Placements are recorded at fixed moments only; the hides reach the recorded labels.

#include <chrono>
#include <optional>
#include <variant>

#include "lib/command_values.hpp"
#include "lib/commands.hpp"
#include "lib/guard.hpp"
#include "lib/hooks.hpp"
#include "lib/messaging_site.hpp"
#include "lib/user_agents.hpp"
#include "services/profile_removal.hpp"
#include "services/profile_service.hpp"
#include "shell/args.hpp"
#include "shell/window.hpp"
#include "state/app_state.hpp"

namespace corvane::lib {

namespace {

using state::WebviewPlacement;

constexpr shell::LogicalPosition creation_position{-1000, -1000};
constexpr shell::LogicalSize creation_size{50, 50};
constexpr shell::LogicalPosition hidden_position{-2000, -2000};
// Lets the new view settle before it is placed.
constexpr std::chrono::milliseconds creation_wait{100};

shell::result<std::shared_ptr<state::AppState>> app_state(const shell::AppHandle& app) {
  return managed<state::AppState>(app, "AppState");
}

struct Rectangle {
  double x, y, width, height;
  WebviewPlacement shown() const { return {x, y, width, height, true}; }
};

// The first failing step answers with its prefix and the shell's text; later ones don't run.
Answer place(const shell::Webview& view, const Rectangle& r, const char* prefix) {
  const std::string p = prefix;
  if (auto done = view.set_position({r.x, r.y}); !done)
    return shell::fail("Error " + p + "positioning: " + done.error());
  if (auto done = view.set_size({r.width, r.height}); !done)
    return shell::fail("Error " + p + "sizing: " + done.error());
  if (auto done = view.show(); !done)
    return shell::fail("Error " + p + "showing: " + done.error());
  if (auto done = view.set_focus(); !done)
    return shell::fail("Error " + p + "focusing: " + done.error());
  return null_answer;
}

shell::WebviewOptions messaging_view(const data::Profile& profile) {
  shell::WebviewOptions options;
  options.label = profile.id;
  options.url = std::string(messaging_site().web_client_url);
  options.data_directory = profile.user_data_dir;
  options.user_agent = std::string(random_user_agent());
  options.on_title_changed = guarded_hook("title hook", &services::on_profile_title_changed);
  options.on_page_load = guarded_hook("page-load hook", &on_profile_page_load);
  return options;
}

// Hides and moves one view off-screen, keeping its recorded rectangle as not shown.
shell::result<void> hide_one(const state::AppState& state, const shell::Webview& view) {
  (void)view.hide();
  (void)view.set_position(hidden_position);
  auto placement = state.get_placement(view.label());
  if (!placement)
    return shell::fail(std::move(placement.error()));
  if (!*placement)
    return {};
  auto hidden = **placement;
  hidden.is_shown = false;
  return state.set_placement(view.label(), hidden);
}

// A view just created, to be placed once the wait is over.
struct NewView {
  std::shared_ptr<state::AppState> state;
  data::Profile profile;
  Rectangle requested;
  shell::Webview view;
};

// A removal can land while a show makes or places the view: it then finds no view to close, or
// the show records a placement after the removal dropped it. Checked after each record, so that
// a removal either comes after it (and finds the view and the record) or before the check (and
// the show undoes what it made): a view still open is closed, its record dropped, and the
// folder that its network session made again is deleted once released.
std::optional<Answer> undo_if_removed(const shell::AppHandle& app, const state::AppState& state,
                                      const data::Profile& profile, const shell::Webview& view) {
  auto listed = state.find_profile(profile.id);
  if (!listed)
    return shell::fail(std::move(listed.error()));
  if (*listed)
    return std::nullopt;
  // The removal closed the view itself when it found it, and deletes the folder after it.
  if (auto current = app.get_webview(profile.id); current && current->same_view(view))
    services::close_removed_view(app, state, view, profile);
  if (auto forgotten = state.remove_placement(profile.id); !forgotten)
    return shell::fail(std::move(forgotten.error()));
  return shell::fail("Profile not found");
}

// Everything up to the wait: an answer, or a view that is waiting to be placed.
std::variant<Answer, NewView> start_show(const shell::AppHandle& app, const shell::Invoke& invoke) {
  auto state = app_state(app);
  if (!state)
    return shell::fail(state.error());
  shell::Args args(invoke);
  auto id = args.text("id");
  if (!id)
    return shell::fail(id.error());
  double numbers[4];
  const char* keys[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    auto number = args.number(keys[i]);
    if (!number)
      return shell::fail(number.error());
    numbers[i] = *number;
  }
  const Rectangle requested{numbers[0], numbers[1], numbers[2], numbers[3]};

  auto profile = (*state)->find_profile(*id);
  if (!profile)
    return shell::fail(std::move(profile.error()));
  if (!*profile)
    return shell::fail("Profile not found");
  auto window = app.get_window("main");
  if (!window)
    return shell::fail("Main window not found");

  auto labels = (*state)->webview_labels();
  if (!labels)
    return shell::fail(std::move(labels.error()));
  for (const auto& label : *labels) {
    if (label == *id)
      continue;
    if (auto other = app.get_webview(label))
      (void)other->hide();
  }

  if (auto view = app.get_webview(*id)) {
    if (auto stored = (*state)->set_placement(*id, requested.shown()); !stored)
      return shell::fail(std::move(stored.error()));
    auto placed = place(*view, requested, "");
    if (auto undone = undo_if_removed(app, **state, **profile, *view))
      return std::move(*undone);
    return placed;
  }

  auto view = window->add_child(messaging_view(**profile), creation_position, creation_size);
  if (!view)
    return shell::fail("Error creating webview: " + view.error());
  if (auto stored =
          (*state)->set_placement(*id, {creation_position.x, creation_position.y,
                                        creation_size.width, creation_size.height, false});
      !stored) {
    return shell::fail(std::move(stored.error()));
  }
  if (auto undone = undo_if_removed(app, **state, **profile, *view))
    return std::move(*undone);
  return NewView{std::move(*state), std::move(**profile), requested, std::move(*view)};
}

Answer finish_show(const shell::AppHandle& app, const NewView& created) {
  const auto& id = created.profile.id;
  if (auto placed = place(created.view, created.requested, "final "); !placed)
    return placed;
  if (auto stored = created.state->set_placement(id, created.requested.shown()); !stored)
    return shell::fail(std::move(stored.error()));
  if (auto undone = undo_if_removed(app, *created.state, created.profile, created.view))
    return std::move(*undone);
  return null_answer;
}

}  // namespace

shell::Awaitable<Answer> show_webview_js_style(const shell::AppHandle& app,
                                               const shell::Invoke& invoke) {
  auto started = start_show(app, invoke);
  if (auto* answer = std::get_if<Answer>(&started))
    co_return std::move(*answer);
  // Only this task waits: no lock is held and no thread is kept.
  co_await shell::sleep_for(creation_wait);
  co_return finish_show(app, std::get<NewView>(started));
}

shell::Awaitable<Answer> hide_webview(const shell::AppHandle& app, const shell::Invoke& invoke) {
  auto state = app_state(app);
  if (!state)
    co_return shell::fail(state.error());
  auto id = shell::Args(invoke).text("id");
  if (!id)
    co_return shell::fail(id.error());
  if (!app.get_window("main"))
    co_return null_answer;
  auto view = app.get_webview(*id);
  if (!view)
    co_return null_answer;
  if (auto hidden = hide_one(**state, *view); !hidden)
    co_return shell::fail(std::move(hidden.error()));
  co_return null_answer;
}

shell::Awaitable<Answer> hide_all_webviews_js_style(const shell::AppHandle& app,
                                                    const shell::Invoke&) {
  auto state = app_state(app);
  if (!state)
    co_return shell::fail(state.error());
  if (!app.get_window("main"))
    co_return null_answer;
  auto labels = (*state)->webview_labels();
  if (!labels)
    co_return shell::fail(std::move(labels.error()));
  for (const auto& label : *labels) {
    auto view = app.get_webview(label);
    if (!view)
      continue;
    if (auto hidden = hide_one(**state, *view); !hidden)
      co_return shell::fail(std::move(hidden.error()));
  }
  co_return null_answer;
}

}  // namespace corvane::lib
