/*
 * Lets pages listen for events, stop listening and emit them through three commands. Each handler
 * rejects at its first bad argument and otherwise does its work before it resolves. Listening and
 * unlistening take the view from the caller, not from an argument, so a page cannot act in another
 * view's name.
 */
#include "event_commands.hpp"

#include "shell/args.hpp"

namespace shell {

result<void> add_event_commands(CommandRouter& router, EventHub& hub, EventSender send) {
  auto listen = [&hub](const AppHandle&, Invoke invoke) {
    Args args(invoke);
    auto event = args.text("event");
    if (!event)
      return invoke.responder.reject(std::move(event.error()));
    auto handler = args.unsigned_integer("handler");
    if (!handler)
      return invoke.responder.reject(std::move(handler.error()));
    invoke.responder.resolve(hub.listen(invoke.caller.webview, std::move(*event), *handler));
  };
  auto unlisten = [&hub](const AppHandle&, Invoke invoke) {
    Args args(invoke);
    auto event = args.text("event");
    if (!event)
      return invoke.responder.reject(std::move(event.error()));
    auto id = args.unsigned_integer("eventId");
    if (!id)
      return invoke.responder.reject(std::move(id.error()));
    hub.unlisten(invoke.caller.webview, *event, *id);
    // Resolves even when no listener matched, since the hub does not report whether it removed
    // one.
    invoke.responder.resolve(nullptr);
  };
  auto emit = [send = std::move(send)](const AppHandle&, Invoke invoke) {
    Args args(invoke);
    auto event = args.text("event");
    if (!event)
      return invoke.responder.reject(std::move(event.error()));
    // An absent payload is read as null, so an event can be emitted without one.
    auto payload = args.any("payload");
    if (!payload)
      return invoke.responder.reject(std::move(payload.error()));
    if (auto sent = send(std::move(*event), *payload); !sent)
      return invoke.responder.reject(std::move(sent.error()));
    invoke.responder.resolve(nullptr);
  };
  for (auto& [name, handler] :
       {std::pair<std::string, CommandHandler>{"shell:event.listen", listen},
        {"shell:event.unlisten", unlisten},
        {"shell:event.emit", emit}}) {
    // Stops at the first name refused; those added before it stay in the router. An initializer
    // list's elements are const, so each handler is copied.
    if (auto added = router.add(name, handler); !added)
      return added;
  }
  return {};
}

}  // namespace shell
