#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/context.hpp"
#include "shell/invoke.hpp"
#include "shell/plugin.hpp"

namespace shell {

// Called once on the main thread when the event loop is ready and the configured windows exist;
// no page command is handled before it returns. A failure ends the program.
using SetupHook = std::function<result<void>(const AppHandle&)>;

class Builder {
 public:
  struct Parts {
    std::vector<std::unique_ptr<Plugin>> plugins;
    SetupHook setup;
    InvokeHandler invoke_handler;
  };

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);

  // Builds the application and runs its event loop on the calling thread until the last window
  // has closed, then ends the process with status 0. Returns only when the application cannot be
  // built, with the reason.
  [[nodiscard]] std::string run(Context context) &&;

 private:
  Parts parts_;
};

}  // namespace shell
