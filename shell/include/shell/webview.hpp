#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/backend.hpp"

namespace shell {

// A child browser view of a window, found by its label.
class Webview {
 public:
  Webview(std::shared_ptr<backend::Webview> impl, AppHandle app)
      : impl_(std::move(impl)), app_(std::move(app)) {}

  const std::string& label() const { return impl_->label(); }
  const AppHandle& app_handle() const { return app_; }
  // Whether both handles reach one view: a label can pass to a new view once the old one closed.
  bool same_view(const Webview& other) const { return impl_ == other.impl_; }

  result<void> set_position(LogicalPosition position) const {
    return impl_->set_position(position);
  }
  result<void> set_size(LogicalSize size) const { return impl_->set_size(size); }
  result<void> show() const { return impl_->show(); }
  result<void> hide() const { return impl_->hide(); }
  result<void> set_focus() const { return impl_->set_focus(); }
  result<void> close(std::function<void()> on_released = {}) const {
    return impl_->close(std::move(on_released));
  }
  // Handed to the main loop; the page's result is never read.
  result<void> eval(std::string script) const { return impl_->eval(std::move(script)); }

 private:
  std::shared_ptr<backend::Webview> impl_;
  AppHandle app_;
};

}  // namespace shell
