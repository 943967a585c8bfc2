/*
 * Looks up windows and views by label in the backend on each call and caches nothing here. A null
 * answer becomes an empty optional; otherwise the result carries a copy of the handle it was found
 * through.
 */
#include "shell/app_handle.hpp"

#include "shell/webview.hpp"
#include "shell/window.hpp"

namespace shell {

std::optional<Window> AppHandle::get_window(std::string_view label) const {
  auto impl = core_->backend->window(label);
  if (!impl) return std::nullopt;
  return Window(std::move(impl), *this);
}

std::optional<Webview> AppHandle::get_webview(std::string_view label) const {
  auto impl = core_->backend->webview(label);
  if (!impl) return std::nullopt;
  return Webview(std::move(impl), *this);
}

AppHandle make_app_handle(std::shared_ptr<backend::App> backend) {
  auto core = std::make_shared<detail::AppCore>();
  core->backend = std::move(backend);
  return AppHandle(std::move(core));
}

}  // namespace shell
