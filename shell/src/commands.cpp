/*
 * Checks permission first and then sends a command to its handler, so a caller without permission
 * gets the same refusal whether or not the command exists. Prefixed names are looked up only in
 * the table that add fills, so the program's handler never sees them.
 */
#include "shell/commands.hpp"

namespace shell {

result<void> CommandRouter::add(std::string name, CommandHandler handler) {
  if (!name.starts_with(shell_command_prefix))
    return fail("the shell's command `" + name + "` lacks the prefix " +
                std::string(shell_command_prefix));
  // A duplicate leaves the first handler in place.
  if (!commands_.try_emplace(name, std::move(handler)).second)
    return fail("the command `" + name + "` is already taken");
  return {};
}

void CommandRouter::route(const AppHandle& app, Invoke invoke) const {
  if (!permissions_.allows(invoke.command, invoke.caller)) {
    invoke.responder.reject(not_allowed(invoke.command));
    return;
  }
  if (invoke.command.starts_with(shell_command_prefix)) {
    auto it = commands_.find(invoke.command);
    if (it == commands_.end()) {
      invoke.responder.reject(command_not_found(invoke.command));
      return;
    }
    it->second(app, std::move(invoke));
    return;
  }
  if (!program_) {
    invoke.responder.reject(command_not_found(invoke.command));
    return;
  }
  program_(app, std::move(invoke));
}

}  // namespace shell
