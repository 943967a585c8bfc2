/*
 * Keeps one compile-time site made from the configured address and domain, and returns it by
 * reference.
 */
#include "lib/messaging_site.hpp"

#include "config/settings.hpp"

namespace corvane::lib {

const MessagingSite& messaging_site() {
  static constexpr MessagingSite site{config::MESSAGING_WEB_CLIENT_URL,
                                      config::MESSAGING_SERVICE_DOMAIN};
  return site;
}

}  // namespace corvane::lib
