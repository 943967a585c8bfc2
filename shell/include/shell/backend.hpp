#pragma once

// What an engine (or a test double) implements; src/ only sees the handles.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/geometry.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"
#include "shell/webview_options.hpp"

namespace shell::backend {

class Webview {
 public:
  virtual ~Webview() = default;
  virtual const std::string& label() const = 0;
  // The calls below are handed to the main loop in order and return at once;
  // they fail only when the hand-over does (the loop has ended).
  virtual result<void> set_position(LogicalPosition position) = 0;
  virtual result<void> set_size(LogicalSize size) = 0;
  virtual result<void> show() = 0;
  virtual result<void> hide() = 0;
  virtual result<void> set_focus() = 0;
  // The page ends at once; `on_released` runs later on the main loop, once the engine has let
  // go of the view's data folder, so that the folder can be deleted for good.
  virtual result<void> close(std::function<void()> on_released) = 0;
  virtual result<void> eval(std::string script) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // Carried out on the main loop while the caller waits; refused when the label is taken.
  virtual result<std::shared_ptr<Webview>> add_child(WebviewOptions options,
                                                     LogicalPosition position,
                                                     LogicalSize size) = 0;
};

class App {
 public:
  virtual ~App() = default;
  virtual result<std::filesystem::path> app_data_dir() const = 0;
  virtual std::shared_ptr<Window> window(std::string_view label) const = 0;
  virtual std::shared_ptr<Webview> webview(std::string_view label) const = 0;
  // Queued for every listener; never waits for the main loop.
  virtual result<void> emit(std::string_view event, const json& payload) = 0;
  [[noreturn]] virtual void restart() = 0;
};

}  // namespace shell::backend
