#pragma once

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

class AppHandle;
struct Context;

// A part of the shell added by the builder and initialised when the application is built.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // On the main thread, after the context is handed over and before the event loop runs;
  // a failure stops the application from being built.
  virtual result<void> initialize(const AppHandle& app, const Context& context) = 0;
  // Script put into every page before the page's own (empty: none).
  virtual std::string page_script() const { return {}; }
};

}  // namespace shell
