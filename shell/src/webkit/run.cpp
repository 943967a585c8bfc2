#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine.hpp"
#include "shell/builder.hpp"
#include "spawn_self.hpp"
#include "window_icon.hpp"

namespace shell {

namespace {

struct LoopDeleter {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

// What the loop's first turn does, and how the program ends after it.
struct Start {
  webkit::Engine* engine;
  const AppHandle* app;
  SetupHook* setup;
  GMainLoop* loop;
  int status = 0;
};

void fail_setup(Start& start, const std::string& message) {
  std::cerr << "Failed to setup app: " << message << std::endl;
  start.status = 101;
  g_main_loop_quit(start.loop);
}

gboolean on_ready(gpointer data) {
  auto& start = *static_cast<Start*>(data);
  for (const auto& window : start.engine->context().config.windows) {
    if (!window.create)
      continue;
    if (auto created = start.engine->create_window(window); !created) {
      fail_setup(start, created.error());
      return G_SOURCE_REMOVE;
    }
  }
  if (*start.setup) {
    if (auto done = (*start.setup)(*start.app); !done) {
      fail_setup(start, "error encountered during setup hook: " + done.error());
    }
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

std::string Builder::run(Context context) && {
  // Names the program to the desktop (window class) the way its icon is named.
  g_set_prgname(context.config.identifier.c_str());
  g_set_application_name(context.config.product_name.c_str());
  if (!gtk_init_check())
    return "cannot open the display";

  std::vector<std::string> page_scripts;
  for (const auto& plugin : parts_.plugins) {
    if (auto script = plugin->page_script(); !script.empty())
      page_scripts.push_back(script);
  }
  auto engine = std::make_shared<webkit::Engine>(std::move(context), std::move(page_scripts));
  AppHandle app = make_app_handle(engine);
  engine->attach(app.downgrade());
  for (const auto& plugin : parts_.plugins) {
    if (auto ready = plugin->initialize(app, engine->context()); !ready) {
      return "plugin " + std::string(plugin->name()) + ": " + ready.error();
    }
  }

  int status = 0;
  {
    auto icon = webkit::WindowIcon::install(engine->context().default_window_icon,
                                            engine->context().config.identifier);
    if (!icon)
      std::cerr << "no window icon: " << icon.error() << std::endl;

    std::unique_ptr<GMainLoop, LoopDeleter> loop(g_main_loop_new(nullptr, false));
    engine->set_quit([raw = loop.get()] { g_main_loop_quit(raw); });
    Start start{engine.get(), &app, &parts_.setup, loop.get()};
    g_idle_add_full(G_PRIORITY_DEFAULT, &on_ready, &start, nullptr);
    g_main_loop_run(loop.get());
    status = start.status;
  }

  engine->shut_down();
  if (auto core = app.downgrade().lock())
    core->runtime.stop();
  if (status == 0 && engine->restart_requested())
    webkit::spawn_self();
  std::fflush(nullptr);
  // Worker threads may still hold tasks; the process ends around them.
  std::exit(status);
}

}  // namespace shell
