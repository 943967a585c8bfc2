#pragma once

#include <functional>
#include <string>

#include "event_hub.hpp"
#include "shell/commands.hpp"
#include "shell/json.hpp"

namespace shell {

// Sends an event to every listener; never waits for the pages.
using EventSender = std::function<result<void>(std::string event, const json& payload)>;

// The shell's own event commands: "shell:event.listen" ({ event, handler }: the listener's id),
// "shell:event.unlisten" ({ event, eventId }) and "shell:event.emit" ({ event, payload }).
// A listener belongs to the calling view. The hub must outlive the router.
result<void> add_event_commands(CommandRouter& router, EventHub& hub, EventSender send);

}  // namespace shell
