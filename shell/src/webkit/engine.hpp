#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "../event_hub.hpp"
#include "shell/app_handle.hpp"
#include "shell/backend.hpp"
#include "shell/commands.hpp"
#include "shell/context.hpp"
#include "shell/invoke.hpp"
#include "shell/plugin.hpp"

namespace shell::webkit {

// The script world of a child view's bridge and page scripts: the pages of other sites that
// child views show cannot reach what lives there.
inline constexpr std::string_view child_world = "corvane";

class MainQueue;
class ChildView;
class ReleaseWatches;
class EngineWindow;
class PageBridge;

// The application over WebKitGTK: the window registry and the shared engine objects.
// Made and used on the main thread; the backend calls are safe on any thread.
class Engine : public backend::App, public std::enable_shared_from_this<Engine> {
 public:
  // Every command a page sends passes the context's permission table; the shell's own
  // commands are answered here, the rest handed to `invoke_handler`.
  Engine(Context context, std::vector<std::string> page_scripts, InvokeHandler invoke_handler);
  ~Engine() override;

  result<std::filesystem::path> app_data_dir() const override;
  std::shared_ptr<backend::Window> window(std::string_view label) const override;
  std::shared_ptr<backend::Webview> webview(std::string_view label) const override;
  result<void> emit(std::string_view event, const json& payload) override;
  [[noreturn]] void restart() override;

  const Context& context() const { return context_; }
  MainQueue& queue() const { return *queue_; }
  void attach(std::weak_ptr<detail::AppCore> core) { core_ = std::move(core); }

  // Before the event loop runs.
  result<void> add_command(PluginCommand command);

  // On the main thread: makes, registers and shows a window of the configuration.
  result<void> create_window(const WindowConfig& config);
  // Ends the event loop; called when the last window has gone or a restart is asked for.
  void set_quit(std::function<void()> quit) { quit_ = std::move(quit); }
  // Whether the program should be started again once the loop has ended.
  bool restart_requested() const;
  // The loop has ended: waits, for at most `limit`, for the releases that closed views still
  // owe, so that the deletions waiting for them are done before the process ends.
  void finish_releases(std::chrono::milliseconds limit);
  // The loop has ended: no more hand-overs.
  void shut_down();

 private:
  // GTK lets a window go by dropping it from its list of toplevels.
  static void on_toplevels_changed(GListModel* toplevels, guint, guint, guint, gpointer self);
  // On the main thread.
  std::shared_ptr<PageBridge> make_bridge(const std::string& view, const std::string& window,
                                          std::string world);
  // On the main thread.
  result<std::shared_ptr<backend::Webview>> add_child(const std::string& window,
                                                      WebviewOptions options,
                                                      LogicalPosition position, LogicalSize size);
  void handle(Invoke invoke);
  void deliver(const std::string& event, const std::string& payload);
  void forget_page(const std::string& view);

  struct Engines;  // the WebKit objects every window shares
  Context context_;
  std::vector<std::string> page_scripts_;
  std::shared_ptr<MainQueue> queue_;
  std::shared_ptr<ReleaseWatches> releases_;
  std::unique_ptr<Engines> engines_;
  std::weak_ptr<detail::AppCore> core_;
  std::function<void()> quit_;
  CommandRouter router_;
  // Main thread only: the pages by view label, and their event listeners.
  std::map<std::string, std::weak_ptr<PageBridge>, std::less<>> pages_;
  EventHub events_;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<EngineWindow>, std::less<>> windows_;
  std::map<std::string, std::shared_ptr<ChildView>, std::less<>> children_;
  bool restart_ = false;
};

}  // namespace shell::webkit
