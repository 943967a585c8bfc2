/*
 * Pairs a backend window with the application handle, and gives a copy of that handle to each view
 * added to it. A view can therefore reach the application without going back through its window.
 */
#pragma once

#include <memory>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/backend.hpp"
#include "shell/webview.hpp"

namespace shell {

// A top-level window, found by its label.
class Window {
 public:
  Window(std::shared_ptr<backend::Window> impl, AppHandle app)
      : impl_(std::move(impl)), app_(std::move(app)) {}

  const std::string& label() const { return impl_->label(); }
  const AppHandle& app_handle() const { return app_; }

  result<Webview> add_child(WebviewOptions options, LogicalPosition position,
                            LogicalSize size) const {
    auto view = impl_->add_child(std::move(options), position, size);
    // A failed backend call passes its own message on, and no view is built from it.
    if (!view) return fail(std::move(view.error()));
    return Webview(std::move(*view), app_);
  }

 private:
  std::shared_ptr<backend::Window> impl_;
  AppHandle app_;
};

}  // namespace shell
