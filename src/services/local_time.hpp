#pragma once

#include <ctime>
#include <string>

namespace corvane::services {

// RFC 3339 local time with whole seconds: 2026-03-01T14:05:09+02:00, or ...Z at offset zero.
std::string local_rfc3339(std::time_t when);
std::string local_rfc3339_now();

}  // namespace corvane::services
