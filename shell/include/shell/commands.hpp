#pragma once

#include <map>
#include <string>
#include <string_view>

#include "shell/invoke.hpp"
#include "shell/permissions.hpp"
#include "shell/result.hpp"

namespace shell {

// Commands the shell and its plugins answer themselves carry this prefix; every other name
// goes to the program's command handler.
inline constexpr std::string_view shell_command_prefix = "shell:";

// A command of the shell or of a plugin; runs on the main thread.
using CommandHandler = std::function<void(const AppHandle&, Invoke)>;

// Where every command a page sends goes first: the permission table, then the shell's own
// commands by name, then the program's handler.
class CommandRouter {
 public:
  CommandRouter(Permissions permissions, InvokeHandler program)
      : permissions_(std::move(permissions)), program_(std::move(program)) {}

  // Refused for a name without the shell's prefix, or one already taken.
  result<void> add(std::string name, CommandHandler handler);

  const Permissions& permissions() const { return permissions_; }

  // On the main thread. A refused call is answered "Command <name> not allowed by ACL" before
  // its name is looked up; an unknown shell command "Command <name> not found".
  void route(const AppHandle& app, Invoke invoke) const;

 private:
  Permissions permissions_;
  InvokeHandler program_;
  std::map<std::string, CommandHandler, std::less<>> commands_;
};

}  // namespace shell
