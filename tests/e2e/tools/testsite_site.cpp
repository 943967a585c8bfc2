// The tests' messaging site in place of the build's (tests/e2e/driver/site.mjs).
#include "lib/messaging_site.hpp"

namespace corvane::lib {

const MessagingSite& messaging_site() {
  static constexpr MessagingSite site{"https://web.messaging.test/", "messaging.test"};
  return site;
}

}  // namespace corvane::lib
