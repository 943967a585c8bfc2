#include "lib/dispatch.hpp"

namespace corvane::lib {

void dispatch_command(const shell::AppHandle&, shell::Invoke invoke) {
  // The command table comes with the page bridge; until then no name is known.
  invoke.responder.reject("Command " + invoke.command + " not found");
}

}  // namespace corvane::lib
