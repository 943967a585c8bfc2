#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gobject.hpp"
#include "shell/app_handle.hpp"
#include "shell/backend.hpp"
#include "shell/webview_options.hpp"

namespace shell::webkit {

class MainQueue;
class PageBridge;
class ReleaseWatches;
class ViewOverlay;

// A child browser view laid over its window's page, with a network session of its own over its
// data folder. The engine objects live on the main thread; every call of the handle is handed
// there in order, so the handle may be used and dropped on any thread.
class ChildView : public backend::Webview, public std::enable_shared_from_this<ChildView> {
 public:
  struct Parts {
    WebKitWebContext* web_context;
    std::shared_ptr<PageBridge> bridge;  // made for this view; the view holds it
    std::weak_ptr<ViewOverlay> overlay;  // of the parent window
    std::string window;                  // the parent window's label
    std::shared_ptr<MainQueue> queue;
    std::weak_ptr<detail::AppCore> app;  // for the handles the hooks are given
    // Any thread, once: the view is closing and must no longer be found by its label.
    std::function<void(const ChildView&)> unregister;
    // On the main thread, once: the view's page has ended.
    std::function<void(const ChildView&)> page_closed;
    std::shared_ptr<ReleaseWatches> releases;  // of the engine
  };

  // On the main thread. The view is laid over the window and starts loading its address.
  static result<std::shared_ptr<ChildView>> create(WebviewOptions options, LogicalPosition position,
                                                   LogicalSize size, Parts parts);
  ~ChildView() override;

  const std::string& label() const override { return options_.label; }
  const std::string& window() const { return parts_.window; }
  const PageBridge* bridge() const { return parts_.bridge.get(); }
  result<void> set_position(LogicalPosition position) override;
  result<void> set_size(LogicalSize size) override;
  result<void> show() override;
  result<void> hide() override;
  result<void> set_focus() override;
  result<void> close(std::function<void()> on_released) override;
  result<void> eval(std::string script) override;

  // On the main thread: the window has gone, and the view with it.
  void release();

 private:
  ChildView(WebviewOptions options, Parts parts);
  // Handed to the main loop; runs only while the view is open.
  result<void> later(std::function<void(ChildView&)> job);
  void tear_down();
  std::optional<shell::Webview> handle();
  static void on_title(GObject*, GParamSpec*, gpointer self);
  static void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  WebviewOptions options_;
  Parts parts_;
  GObjectPtr<WebKitNetworkSession> session_;
  GObjectPtr<WebKitWebView> view_;
};

}  // namespace shell::webkit
