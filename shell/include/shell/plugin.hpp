#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/commands.hpp"
#include "shell/result.hpp"

namespace shell {

class AppHandle;
struct Context;

// A command a plugin answers; its name carries the shell's prefix ("shell:<plugin>.<name>").
struct PluginCommand {
  std::string name;
  CommandHandler handler;
};

// A part of the shell added by the builder and initialised when the application is built.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // On the main thread, after the context is handed over and before the event loop runs;
  // a failure stops the application from being built.
  virtual result<void> initialize(const AppHandle& app, const Context& context) = 0;
  // Script put into every page before the page's own, after the bridge (empty: none).
  virtual std::string page_script() const { return {}; }
  // Taken once, after initialize(); each runs only when the permission table allows the call.
  virtual std::vector<PluginCommand> commands() { return {}; }
};

}  // namespace shell
