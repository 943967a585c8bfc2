#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gobject.hpp"
#include "page_bridge.hpp"
#include "shell/backend.hpp"
#include "shell/config.hpp"
#include "view_overlay.hpp"

namespace shell::webkit {

// A top-level GTK window holding one web view, with child views laid over it. The GTK objects are
// touched only on the main thread and released there once GTK has let the window go, so the handle
// itself may be held and dropped on any thread.
class EngineWindow : public backend::Window, public std::enable_shared_from_this<EngineWindow> {
 public:
  struct Parts {
    WebKitWebContext* web_context;
    std::filesystem::path data_folder;   // the page's own storage and cache live below it
    std::shared_ptr<PageBridge> bridge;  // the page's bridge; the window holds it
    // Makes a child view of this window on the main loop while the caller waits.
    std::function<result<std::shared_ptr<backend::Webview>>(WebviewOptions, LogicalPosition,
                                                            LogicalSize)>
        add_child;
  };

  // On the main thread. The window is shown (when configured so) and its page starts loading.
  static result<std::shared_ptr<EngineWindow>> create(const WindowConfig& config,
                                                      const Parts& parts);

  // On the main thread.
  GtkWindow* gtk_window() const { return window_.get(); }
  std::weak_ptr<ViewOverlay> overlay() const { return overlay_; }
  void release();

  const std::string& label() const override { return label_; }
  result<std::shared_ptr<backend::Webview>> add_child(WebviewOptions options,
                                                      LogicalPosition position,
                                                      LogicalSize size) override;

 private:
  explicit EngineWindow(std::string label) : label_(std::move(label)) {}

  std::string label_;
  GObjectPtr<GtkWindow> window_;
  std::shared_ptr<PageBridge> bridge_;
  GObjectPtr<WebKitWebView> view_;
  std::shared_ptr<ViewOverlay> overlay_;
  decltype(Parts::add_child) add_child_;
};

}  // namespace shell::webkit
