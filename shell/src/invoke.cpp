#include "shell/invoke.hpp"

#include <mutex>
#include <utility>

namespace shell {

struct Responder::State {
  std::mutex mutex;
  Reply reply;

  // Whoever takes the reply answers; everyone after finds it gone.
  Reply take() {
    std::scoped_lock lock(mutex);
    return std::exchange(reply, nullptr);
  }

  ~State() {
    // The page's promise must not wait for ever on a command that was dropped.
    if (reply)
      reply(fail("the command ended without an answer"));
  }
};

Responder::Responder(Reply reply) : state_(std::make_shared<State>()) {
  state_->reply = std::move(reply);
}

void Responder::resolve(const json& value) const {
  if (auto reply = state_->take())
    reply(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Responder::resolve_json(std::string text) const {
  if (auto reply = state_->take())
    reply(std::move(text));
}

void Responder::reject(std::string message) const {
  if (auto reply = state_->take())
    reply(fail(std::move(message)));
}

std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace shell
