#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace shell {

class AppHandle;

// Whether the calling page is the shell's own (served from the embedded files) or a remote site.
enum class PageKind { local, remote };

// Who sent a command; taken from the sending view, never from the arguments.
struct Caller {
  std::string webview;
  std::string window;
  PageKind page = PageKind::local;
};

using Bytes = std::vector<std::uint8_t>;

// Answers one command exactly once; copies share the answer, later calls do nothing.
// Safe on any thread. When every copy is gone unanswered, the page gets a rejection.
class Responder {
 public:
  // The answer as JSON text, or the error text.
  using Reply = std::function<void(result<std::string>)>;
  explicit Responder(Reply reply);

  void resolve(const json& value) const;
  // `text` is one JSON value, already written; it is handed on unparsed.
  void resolve_json(std::string text) const;
  void reject(std::string message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Invoke {
  std::string command;
  std::variant<json, Bytes> payload;  // a JSON object of arguments, or raw bytes
  Caller caller;
  Responder responder;
};

// Called on the main thread for every command a page sends that the permission table allows
// and the shell does not answer itself.
using InvokeHandler = std::function<void(const AppHandle&, Invoke)>;

// The rejection of a name that no command has: "Command <name> not found".
std::string command_not_found(std::string_view command);

}  // namespace shell
