#pragma once

// Sends calls through a CommandRouter and keeps each call's answer.

#include <optional>
#include <string>
#include <utility>

#include "shell/commands.hpp"
#include "shell/invoke.hpp"

namespace corvane::testing {

struct Answered {
  std::optional<shell::result<std::string>> reply;  // none while unanswered
};

// A call with the given caller and arguments whose answer lands in `answered`.
inline shell::Invoke call(std::string command, shell::Caller caller, shell::json args,
                          Answered& answered) {
  return shell::Invoke{std::move(command), std::move(args), std::move(caller),
                       shell::Responder([&answered](shell::result<std::string> reply) {
                         answered.reply = std::move(reply);
                       })};
}

inline const shell::Caller front_end{"main", "main", shell::PageKind::local};

}  // namespace corvane::testing
