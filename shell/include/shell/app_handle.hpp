#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/backend.hpp"
#include "shell/json.hpp"
#include "shell/managed_state.hpp"
#include "shell/result.hpp"
#include "shell/runtime.hpp"

namespace shell {

class Window;
class Webview;

namespace detail {
// What every copy of an application handle shares.
struct AppCore {
  std::shared_ptr<backend::App> backend;
  ManagedState states;
  Runtime runtime;
};
}  // namespace detail

// The copyable handle to the running application; cheap to copy, safe on any thread.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

  result<std::filesystem::path> app_data_dir() const { return core_->backend->app_data_dir(); }
  std::optional<Window> get_window(std::string_view label) const;
  std::optional<Webview> get_webview(std::string_view label) const;
  result<void> emit(std::string_view event, const json& payload) const {
    return core_->backend->emit(event, payload);
  }

  template <class T>
  bool manage(T value) const {
    return core_->states.manage(std::move(value));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return core_->states.get<T>();
  }

  void spawn(Task task) const { core_->runtime.spawn(std::move(task)); }
  [[noreturn]] void restart() const {
    core_->backend->restart();
    std::abort();  // not reached: the compiler cannot see that an override does not return
  }

  // For a backend that hands out handles from its callbacks: holding the core strongly there
  // would keep the application alive through its own parts.
  std::weak_ptr<detail::AppCore> downgrade() const { return core_; }
  static std::optional<AppHandle> upgrade(const std::weak_ptr<detail::AppCore>& core) {
    auto strong = core.lock();
    if (!strong)
      return std::nullopt;
    return AppHandle(std::move(strong));
  }

 private:
  std::shared_ptr<detail::AppCore> core_;
};

// An application over the given backend, with a fresh registry and runtime.
AppHandle make_app_handle(std::shared_ptr<backend::App> backend);

}  // namespace shell
