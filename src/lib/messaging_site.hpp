#pragma once

#include <string_view>

namespace corvane::lib {

// The messaging service that every profile's view shows.
struct MessagingSite {
  std::string_view web_client_url;  // MESSAGING_WEB_CLIENT_URL: where every view starts
  std::string_view service_domain;  // MESSAGING_SERVICE_DOMAIN: page loads are told for it
};

// The site this program was built for. Defined alone in messaging_site.cpp, in a library of
// its own, so that a test program can link its own definition in its place.
const MessagingSite& messaging_site();

}  // namespace corvane::lib
