#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "../instance_channel.hpp"
#include "../instance_lock.hpp"
#include "engine.hpp"
#include "exec_self.hpp"
#include "second_start.hpp"
#include "shell/builder.hpp"
#include "shell/paths.hpp"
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
  int stop_signal = 0;  // the signal that ended the loop, if one did
};

void fail_setup(Start& start, const std::string& message) {
  std::cerr << "Failed to setup app: " << message << std::endl;
  start.status = 101;
  g_main_loop_quit(start.loop);
}

std::string exception_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown exception";
  }
}

void create_windows(Start& start) {
  for (const auto& window : start.engine->context().config.windows) {
    if (!window.create)
      continue;
    if (auto created = start.engine->create_window(window); !created) {
      fail_setup(start, created.error());
      return;
    }
  }
  if (!*start.setup)
    return;
  // Inside a callback of the loop, an exception would end the process with an abort instead
  // of the line and the status of a failed setup.
  result<void> done;
  try {
    done = (*start.setup)(*start.app);
  } catch (...) {
    done = fail(exception_text());
  }
  if (!done)
    fail_setup(start, "error encountered during setup hook: " + done.error());
}

gboolean on_ready(gpointer data) {
  auto& start = *static_cast<Start*>(data);
  try {
    create_windows(start);
  } catch (...) {
    fail_setup(start, exception_text());
  }
  return G_SOURCE_REMOVE;
}

// A termination signal ends the loop like a closed window, so that what the shell made on
// disk is tidied away; the process then ends by that signal after all.
gboolean on_signal(gpointer data) {
  auto* ending = static_cast<std::pair<Start*, int>*>(data);
  ending->first->stop_signal = ending->second;
  g_main_loop_quit(ending->first->loop);
  return G_SOURCE_CONTINUE;
}

// Before a restart: the windows go as at a normal end, rather than with the display connection
// whenever the process image goes.
void close_windows() {
  GListModel* toplevels = gtk_window_get_toplevels();
  std::vector<GtkWindow*> windows;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i)
    windows.push_back(static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i)));
  for (GtkWindow* window : windows) {
    gtk_window_destroy(window);
    g_object_unref(window);
  }
  for (int turn = 0; turn < 100 && g_main_context_pending(nullptr); ++turn)
    g_main_context_iteration(nullptr, false);
  if (GdkDisplay* display = gdk_display_get_default())
    gdk_display_flush(display);
}

}  // namespace

std::string Builder::run(Context context) && {
  // First of all, before a plugin or the setup hook reads, sets aside or writes anything in the
  // application-data folder; kept until the process ends. When another copy runs on the folder,
  // that copy serves the user: status 0, as a launcher takes any other for a failed launch.
  const auto folder = app_data_dir(context.config.identifier);
  const auto instance = InstanceLock::for_run(folder, context.config);
  if (!instance) {
    // A launcher's click on the icon: the running copy shows its window, and completes the
    // launcher's start with its id. Neither the display nor the folder's files are touched here;
    // a copy that cannot be reached leaves just the line. Only a known folder can be found taken.
    (void)ask_to_present(*folder, context.config.identifier, std::chrono::seconds(2),
                         webkit::launcher_startup_id());
    std::exit(0);
  }
  // Made while the lock is held, so that a second start from now on finds it; served once the
  // loop runs. A run without it works on, only a second start does not reach it.
  std::optional<ChannelListener> channel;
  if (instance->held()) {
    auto opened = ChannelListener::open(*folder, context.config.identifier);
    if (opened)
      channel.emplace(std::move(*opened));
    else
      std::cerr << "a second start cannot reach this copy: " << opened.error() << std::endl;
  }
  // Names the program to the desktop (window class) the way its icon is named.
  g_set_prgname(context.config.identifier.c_str());
  g_set_application_name(context.config.product_name.c_str());
  // This launch's ids are not those of what the program starts (a link's handler, a restart's
  // new image, the engine's helpers). GTK has taken what it uses of them as its library loaded;
  // they go before its start-up runs threads, beside which the environment is not safe to change.
  g_unsetenv("DESKTOP_STARTUP_ID");
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  if (!gtk_init_check())
    return "cannot open the display";
  // Named now: after an update the name holds the new file, which a restart runs and a later
  // update replaces.
  own_executable();

  std::vector<std::string> page_scripts;
  for (const auto& plugin : parts_.plugins) {
    if (auto script = plugin->page_script(); !script.empty())
      page_scripts.push_back(script);
  }
  auto engine = std::make_shared<webkit::Engine>(std::move(context), std::move(page_scripts),
                                                 std::move(parts_.invoke_handler));
  AppHandle app = make_app_handle(engine);
  engine->attach(app.downgrade());
  for (const auto& plugin : parts_.plugins) {
    if (auto ready = plugin->initialize(app, engine->context()); !ready) {
      return "plugin " + std::string(plugin->name()) + ": " + ready.error();
    }
    for (auto& command : plugin->commands()) {
      if (auto added = engine->add_command(std::move(command)); !added)
        return "plugin " + std::string(plugin->name()) + ": " + added.error();
    }
  }

  int status = 0;
  int stop_signal = 0;
  {
    auto icon = webkit::WindowIcon::install(engine->context().default_window_icon,
                                            engine->context().config.identifier);
    if (!icon)
      std::cerr << "no window icon: " << icon.error() << std::endl;

    std::unique_ptr<GMainLoop, LoopDeleter> loop(g_main_loop_new(nullptr, false));
    // Closed with the loop's end: a restart's new image opens it again.
    std::optional<webkit::SecondStarts> second_starts;
    if (channel)
      second_starts.emplace(std::move(*channel));
    channel.reset();
    engine->set_quit([raw = loop.get()] { g_main_loop_quit(raw); });
    Start start{engine.get(), &app, &parts_.setup, loop.get()};
    g_idle_add_full(G_PRIORITY_DEFAULT, &on_ready, &start, nullptr);
    std::pair<Start*, int> endings[] = {{&start, SIGTERM}, {&start, SIGINT}, {&start, SIGHUP}};
    std::vector<guint> sources;
    for (auto& ending : endings)
      sources.push_back(g_unix_signal_add(ending.second, &on_signal, &ending));
    g_main_loop_run(loop.get());
    if (start.status == 0 && start.stop_signal == 0 && engine->restart_requested())
      close_windows();
    for (guint source : sources)
      g_source_remove(source);
    status = start.status;
    stop_signal = start.stop_signal;
  }

  // A removed profile's folder waits for its view's release; ending now would leave it.
  engine->finish_releases(std::chrono::seconds(5));
  engine->shut_down();
  if (auto core = app.downgrade().lock())
    core->runtime.stop();
  if (status == 0 && stop_signal == 0 && engine->restart_requested())
    webkit::exec_self(app.downgrade());
  std::fflush(nullptr);
  if (stop_signal != 0) {
    std::signal(stop_signal, SIG_DFL);
    std::raise(stop_signal);
  }
  // Worker threads may still hold tasks; the process ends around them.
  std::exit(status);
}

}  // namespace shell
