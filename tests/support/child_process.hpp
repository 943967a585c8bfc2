#pragma once

// Runs a test's step in a forked child, so that what it sets there (limits, signals, a user)
// stays there.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace corvane::testing {

// The text `body` produced in the child.
inline std::string run_in_child(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0)
    return "<pipe failed>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const std::string text = body();
    (void)!::write(out[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

}  // namespace corvane::testing
