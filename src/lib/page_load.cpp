#include "lib/hooks.hpp"
#include "lib/messaging_site.hpp"

namespace corvane::lib {

void on_profile_page_load(const shell::Webview& view, const std::string& url,
                          shell::PageLoadEvent) {
  if (url.find(messaging_site().service_domain) == std::string::npos)
    return;
  // Only news for the front-end; a failed send changes nothing.
  (void)view.app_handle().emit("webview-loaded", shell::json(view.label()));
}

}  // namespace corvane::lib
