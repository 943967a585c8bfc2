/*
 * Gathers the application's parts: plugins add up in the order of the calls, while a later setup
 * hook or invoke handler replaces the earlier one.
 */
#include "shell/builder.hpp"

#include <utility>

namespace shell {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  parts_.plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  parts_.setup = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  parts_.invoke_handler = std::move(handler);
  return *this;
}

}  // namespace shell
