#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The listeners of named events, each in one view's page. Used on the main thread only.
class EventHub {
 public:
  // `handler` is the page's callback id; answers the listener's id.
  std::uint64_t listen(std::string view, std::string event, std::uint64_t handler);
  // Only the view that made a listener can end it; anything else does nothing.
  void unlisten(std::string_view view, std::string_view event, std::uint64_t id);
  // The view's page is gone (navigated, reloaded, closed): its listeners end.
  void forget(std::string_view view);

  struct Delivery {
    std::string view;
    std::string script;  // evaluated in the view's page
  };
  // One script per listener of the event, in the order they listened; `payload` is JSON text.
  std::vector<Delivery> deliveries(std::string_view event, std::string_view payload) const;

 private:
  struct Listener {
    std::uint64_t id;
    std::string view;
    std::string event;
    std::uint64_t handler;
  };
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace shell
