/*
 * Parses versions of exactly three dot-separated numbers and prints them back in the same form.
 */
#include "shell/config.hpp"

#include <charconv>

namespace shell {

result<Version> Version::parse(std::string_view text) {
  Version version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  std::string_view rest = text;
  for (std::size_t i = 0; i < 3; ++i) {
    auto end = rest.find('.');
    std::string_view digits = rest.substr(0, end);
    bool last = i == 2;
    if (last != (end == std::string_view::npos) || digits.empty() ||
        (digits.size() > 1 && digits.front() == '0')) {
      return fail("invalid version \"" + std::string(text) + "\"");
    }
    auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *parts[i]);
    // Parsing stops at the first non-digit, so "3-beta" leaves ptr short of the end; a number
    // beyond 64 bits sets error.
    if (error != std::errc() || ptr != digits.data() + digits.size()) {
      return fail("invalid version \"" + std::string(text) + "\"");
    }
    if (!last)
      rest = rest.substr(end + 1);
  }
  return version;
}

std::string Version::to_string() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace shell
