#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
  using Reply = std::function<void(result<json>)>;
  explicit Responder(Reply reply);

  void resolve(json value) const;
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

// Called on the main thread for every command a page sends.
using InvokeHandler = std::function<void(const AppHandle&, Invoke)>;

}  // namespace shell
