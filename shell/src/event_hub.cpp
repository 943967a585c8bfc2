/*
 * Keeps the listeners in one list and turns an event into scripts that call back into their pages.
 * It only builds the scripts; evaluating them is the caller's part. Ids count upwards and are not
 * reused, so a late unlisten cannot end a newer listener.
 */
#include "event_hub.hpp"

#include <algorithm>

#include "shell/json.hpp"

namespace shell {

std::uint64_t EventHub::listen(std::string view, std::string event, std::uint64_t handler) {
  const std::uint64_t id = next_id_++;
  listeners_.push_back({id, std::move(view), std::move(event), handler});
  return id;
}

void EventHub::unlisten(std::string_view view, std::string_view event, std::uint64_t id) {
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id && listener.view == view && listener.event == event;
  });
}

void EventHub::forget(std::string_view view) {
  std::erase_if(listeners_, [&](const Listener& listener) { return listener.view == view; });
}

std::vector<EventHub::Delivery> EventHub::deliveries(std::string_view event,
                                                     std::string_view payload) const {
  std::vector<Delivery> out;
  std::string name;
  for (const auto& listener : listeners_) {
    if (listener.event != event)
      continue;
    // Encoded once, at the first match; even an empty event name encodes to two quotes, so this
    // does not repeat. Encoding keeps quotes and line breaks from ending the string early, and
    // invalid UTF-8 is replaced where the default handler would throw.
    if (name.empty())
      name = json(std::string(event)).dump(-1, ' ', false, json::error_handler_t::replace);
    std::string script = "window.__CORVANE__.runCallback(";
    script += std::to_string(listener.handler);
    script += ",{\"event\":";
    script += name;
    script += ",\"id\":";
    script += std::to_string(listener.id);
    script += ",\"payload\":";
    // Inserted as it stands, so text that is not valid JSON would break the whole script.
    script += payload;
    script += "})";
    out.push_back({listener.view, std::move(script)});
  }
  return out;
}

}  // namespace shell
