/*
 * Keeps the application's windows, child views and pages by label, and carries traffic between
 * them and the native side. A page's command comes from its bridge through handle() to the router;
 * an event goes from emit() through the queue to deliver(), which runs a script in each listening
 * page. Windows and children sit behind the mutex because any thread looks them up, while pages
 * and listeners belong to the main thread and take no lock. Closing is noticed through GTK's list
 * of toplevels, and the loss of the last window ends the loop.
 */
#include "engine.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "../event_commands.hpp"
#include "child_view.hpp"
#include "engine_window.hpp"
#include "exec_self.hpp"
#include "gobject.hpp"
#include "main_queue.hpp"
#include "page_bridge.hpp"
#include "release_watch.hpp"
#include "scheme.hpp"
#include "shell/paths.hpp"

namespace shell::webkit {

// Defined here so that the header needs no WebKit type; the destructor must therefore stay in this
// file too, where the type is complete.
struct Engine::Engines {
  GObjectPtr<WebKitWebContext> web_context;
};

// Members are initialised in the order of their declaration, so `router_` reads the permissions
// from `context_`, not from the parameter that was moved away.
Engine::Engine(Context context, std::vector<std::string> page_scripts, InvokeHandler invoke_handler)
    : context_(std::move(context)),
      page_scripts_(std::move(page_scripts)),
      queue_(std::make_shared<MainQueue>()),
      releases_(std::make_shared<ReleaseWatches>()),
      engines_(std::make_unique<Engines>()),
      router_(context_.permissions, std::move(invoke_handler)) {
  // The names are the shell's own and fixed, so adding them cannot fail.
  (void)add_event_commands(router_, events_, [this](std::string event, const json& payload) {
    // Captures `this` because weak_from_this() is still empty while the constructor runs.
    return emit(event, payload);
  });
  engines_->web_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  register_asset_scheme(engines_->web_context.get(), context_.assets);
  g_signal_connect(gtk_window_get_toplevels(), "items-changed",
                   G_CALLBACK(&Engine::on_toplevels_changed), this);
}

Engine::~Engine() {
  // GTK's list outlives the engine, and its handler holds a bare pointer to it.
  g_signal_handlers_disconnect_by_data(gtk_window_get_toplevels(), this);
}

result<std::filesystem::path> Engine::app_data_dir() const {
  return shell::app_data_dir(context_.config.identifier);
}

std::shared_ptr<backend::Window> Engine::window(std::string_view label) const {
  // The result is a counted reference taken under the lock, so the window object stays alive even
  // if it is unregistered right afterwards.
  std::scoped_lock lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<backend::Webview> Engine::webview(std::string_view label) const {
  std::scoped_lock lock(mutex_);
  auto it = children_.find(label);
  return it == children_.end() ? nullptr : it->second;
}

// Success means only that the event was queued, not that a page received it. Invalid UTF-8 in the
// payload is replaced rather than thrown on, and the name is copied because the view may dangle
// before the job runs.
result<void> Engine::emit(std::string_view event, const json& payload) {
  // Written here, so that the main loop only hands the text to the pages.
  std::string text = payload.dump(-1, ' ', false, json::error_handler_t::replace);
  std::weak_ptr<Engine> weak = weak_from_this();
  if (!queue_->post([weak, event = std::string(event), text = std::move(text)] {
        if (auto self = weak.lock())
          self->deliver(event, text);
      })) {
    return fail("the event loop has ended");
  }
  return {};
}

void Engine::deliver(const std::string& event, const std::string& payload) {
  for (const auto& delivery : events_.deliveries(event, payload)) {
    // A listener's page may have ended since it subscribed: a missing entry or an expired bridge
    // is passed over, and the other deliveries go on.
    auto it = pages_.find(delivery.view);
    if (it == pages_.end())
      continue;
    if (auto page = it->second.lock())
      page->evaluate(delivery.script);
  }
}

result<void> Engine::add_command(PluginCommand command) {
  return router_.add(std::move(command.name), std::move(command.handler));
}

void Engine::handle(Invoke invoke) {
  auto app = AppHandle::upgrade(core_);
  if (!app) {
    // Answered here, since the router needs a live application handle.
    invoke.responder.reject("the application has ended");
    return;
  }
  router_.route(*app, std::move(invoke));
}

void Engine::forget_page(const std::string& view) {
  events_.forget(view);
}

std::shared_ptr<PageBridge> Engine::make_bridge(const std::string& view, const std::string& window,
                                                std::string world) {
  // Weak, because the engine holds the windows, they hold their bridges, and the bridges hold
  // these callbacks: a strong pointer would close the circle and keep them all alive.
  std::weak_ptr<Engine> weak = weak_from_this();
  PageBridge::Host host{
      queue_,
      [weak](Invoke invoke) {
        if (auto self = weak.lock())
          self->handle(std::move(invoke));
      },
      [weak, view] {
        if (auto self = weak.lock())
          self->forget_page(view);
      },
  };
  auto bridge = std::make_shared<PageBridge>(
      PageBridge::Setup{view, window, std::move(world), page_scripts_}, std::move(host));
  // A label can be used again after its view has gone; listeners left under it must not receive
  // events for the new page.
  events_.forget(view);
  pages_[view] = bridge;
  return bridge;
}

result<void> Engine::create_window(const WindowConfig& config) {
  if (window(config.label)) {
    return fail("a window with label `" + config.label + "` already exists");
  }
  auto data_dir = app_data_dir();
  if (!data_dir)
    return fail(std::move(data_dir.error()));
  std::weak_ptr<Engine> weak = weak_from_this();
  auto add_child = [weak, window = config.label](
                       WebviewOptions options, LogicalPosition position,
                       LogicalSize size) -> result<std::shared_ptr<backend::Webview>> {
    auto self = weak.lock();
    if (!self)
      return fail("the application has ended");
    // The caller waits for the main loop to finish the job, so capturing its locals by reference
    // is sound.
    return self->queue_->call<std::shared_ptr<backend::Webview>>(
        [&] { return self->add_child(window, std::move(options), position, size); });
  };
  EngineWindow::Parts parts{engines_->web_context.get(), *data_dir / "webview" / config.label,
                            make_bridge(config.label, config.label, {}), std::move(add_child)};
  auto created = EngineWindow::create(config, parts);
  if (!created)
    return fail(std::move(created.error()));
  // Locked only now: making a GTK window changes the list of toplevels, which runs
  // on_toplevels_changed() at once, and that takes this same non-recursive mutex.
  std::scoped_lock lock(mutex_);
  windows_.emplace(config.label, std::move(*created));
  return {};
}

result<std::shared_ptr<backend::Webview>> Engine::add_child(const std::string& window_label,
                                                            WebviewOptions options,
                                                            LogicalPosition position,
                                                            LogicalSize size) {
  // Copied first, because `options` is moved into the view while the label is still needed for the
  // registry and for cleaning up.
  const std::string label = options.label;
  std::shared_ptr<EngineWindow> window;
  {
    std::scoped_lock lock(mutex_);
    // A window's own page holds its window's label among the pages.
    if (children_.contains(label) || pages_.contains(label))
      return fail("a webview with label `" + label + "` already exists");
    if (auto it = windows_.find(window_label); it != windows_.end())
      window = it->second;
  }
  if (!window)
    return fail("the window `" + window_label + "` has closed");

  std::weak_ptr<Engine> weak = weak_from_this();
  ChildView::Parts parts{
      engines_->web_context.get(),
      make_bridge(label, window_label, std::string(child_world)),
      window->overlay(),
      window_label,
      queue_,
      core_,
      [weak](const ChildView& view) {
        auto self = weak.lock();
        if (!self)
          return;
        std::scoped_lock lock(self->mutex_);
        // Compares the object as well as the label, so that closing an old view cannot unregister
        // a newer one of the same name.
        if (auto it = self->children_.find(view.label());
            it != self->children_.end() && it->second.get() == &view) {
          self->children_.erase(it);
        }
      },
      [weak](const ChildView& view) {
        auto self = weak.lock();
        if (!self)
          return;
        // Runs during the view's teardown, before it lets go of its bridge, so the pointers can
        // still be compared. Until this entry goes, add_child() refuses the label, even though the
        // closed view has already left `children_`.
        if (auto it = self->pages_.find(view.label());
            it != self->pages_.end() && it->second.lock().get() == view.bridge()) {
          self->pages_.erase(it);
          self->events_.forget(view.label());
        }
      },
      releases_,
  };
  auto child = ChildView::create(std::move(options), position, size, std::move(parts));
  if (!child) {
    // make_bridge() has already entered the page. An expired entry left behind would still count
    // in the `contains` check and block the label for good.
    pages_.erase(label);
    return fail(std::move(child.error()));
  }
  std::scoped_lock lock(mutex_);
  children_.emplace(label, *child);
  return std::shared_ptr<backend::Webview>(std::move(*child));
}

// Called when toplevels are added as well as removed, so it doesn't rely on the reported change
// but compares every registered window with the current list.
void Engine::on_toplevels_changed(GListModel* toplevels, guint, guint, guint, gpointer data) {
  auto* self = static_cast<Engine*>(data);
  auto listed = [toplevels](GtkWindow* window) {
    for (guint i = 0, n = g_list_model_get_n_items(toplevels); i < n; ++i) {
      // The list hands out a new reference for each item; adopting it gives it back at the end of
      // the round.
      auto item = GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(toplevels, i)));
      if (item.get() == G_OBJECT(window))
        return true;
    }
    return false;
  };
  // Collected under the lock and released after it, so that whatever the teardown sets off can
  // take the mutex. These references also keep the objects alive until then.
  std::vector<std::shared_ptr<EngineWindow>> gone;
  std::vector<std::shared_ptr<ChildView>> children;
  bool last = false;
  {
    std::scoped_lock lock(self->mutex_);
    for (auto it = self->windows_.begin(); it != self->windows_.end();) {
      if (listed(it->second->gtk_window())) {
        ++it;
        continue;
      }
      gone.push_back(it->second);
      for (auto child = self->children_.begin(); child != self->children_.end();) {
        if (child->second->window() != it->first) {
          ++child;
          continue;
        }
        children.push_back(child->second);
        child = self->children_.erase(child);
      }
      // Comes after the inner loop, which still reads the label through `it`.
      it = self->windows_.erase(it);
    }
    // Needs a window lost in this very call. When the first window is being made, the registry is
    // empty too, but `gone` is empty as well, so the loop isn't ended.
    last = !gone.empty() && self->windows_.empty();
  }
  // Children go before their windows, since each removes its widget from an overlay that the
  // window's release() drops.
  for (const auto& child : children)
    child->release();
  for (const auto& window : gone) {
    self->pages_.erase(window->label());
    self->events_.forget(window->label());
    window->release();
  }
  if (last && self->quit_)
    self->quit_();
}

bool Engine::restart_requested() const {
  std::scoped_lock lock(mutex_);
  return restart_;
}

void Engine::restart() {
  if (queue_->on_main_thread()) {
    // Inside a callback of the loop, which cannot be left from here.
    exec_self(core_);
    // Reached only if exec_self() comes back; the function must not return to its caller.
    std::exit(0);
  }
  {
    std::scoped_lock lock(mutex_);
    // Set before the quit is queued, so that the flag is already there when the main thread looks
    // at it after the loop.
    restart_ = true;
  }
  // From a worker thread the loop can be ended properly, with `quit_` called on the main thread.
  // The caller then waits in a loop because pause() returns after every handled signal.
  queue_->post([self = shared_from_this()] {
    if (self->quit_)
      self->quit_();
  });
  // The main thread ends the process once its loop has stopped.
  for (;;)
    pause();
}

void Engine::finish_releases(std::chrono::milliseconds limit) {
  releases_->finish(limit);
}

void Engine::shut_down() {
  // From here on a hand-over is refused, which emit() reports as an ended event loop.
  queue_->close();
}

}  // namespace shell::webkit
