#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace shell {

// The line of a failed system call: "<what> <subject>: <the system's words for `error`>", or
// "<subject>: ..." with nothing before it. The words are strerror's, asked in a way that any
// thread may use.
inline std::string system_failure(std::string_view what, std::string_view subject, int error) {
  std::string line(what);
  if (!line.empty())
    line += ' ';
  return line.append(subject).append(": ").append(std::generic_category().message(error));
}

}  // namespace shell
