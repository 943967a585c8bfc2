#pragma once

// Shapes of generated text. (std::regex trips a false warning of g++ 12 under the sanitizers.)

#include <string>
#include <string_view>

namespace corvane::services::testing {

// Every digit as 'd': "2026-07-04T..." becomes "dddd-dd-ddT...".
inline std::string shape(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= '0' && c <= '9')
      c = 'd';
  }
  return out;
}

// 36 characters of lower-case hexadecimal in groups of 8-4-4-4-12, version 4, RFC 4122 variant.
inline bool is_uuid_v4(std::string_view id) {
  if (id.size() != 36)
    return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (hyphen ? c != '-' : !hex)
      return false;
  }
  return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

}  // namespace corvane::services::testing
