#include "services/local_time.hpp"

#include <time.h>

namespace corvane::services {

std::string local_rfc3339(std::time_t when) {
  // localtime_r alone may keep a zone read earlier; tzset follows a zone changed since.
  ::tzset();
  std::tm local{};
  if (!::localtime_r(&when, &local))
    return {};
  char buffer[64];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string text(buffer, length);
  // %z gives +hhmm; RFC 3339 wants +hh:mm, or Z for UTC itself.
  if (text.size() < 5)
    return text;
  const std::string offset = text.substr(text.size() - 5);
  text.erase(text.size() - 5);
  if (offset == "+0000" || offset == "-0000")
    return text + "Z";
  return text + offset.substr(0, 3) + ":" + offset.substr(3);
}

std::string local_rfc3339_now() {
  return local_rfc3339(std::time(nullptr));
}

}  // namespace corvane::services
