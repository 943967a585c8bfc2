#pragma once

// Runs a test's step in a forked child, so that what it sets there (limits, signals, a user)
// stays there.

#include <grp.h>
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

// A uid and gid of no one's, for what must run as a second user.
inline constexpr uid_t kNobody = 65534;

// The user a test acts as where permission bits must apply: root passes them, so as root it is
// nobody; an ordinary user is itself.
struct OrdinaryUser {
  uid_t uid;
  gid_t gid;
};
inline OrdinaryUser ordinary_user() {
  if (::geteuid() == 0)
    return {kNobody, kNobody};
  return {::geteuid(), ::getegid()};
}

// In a forked child: takes on ordinary_user()'s ids for good where it runs as root; whether it
// could.
inline bool become_ordinary_user() {
  if (::geteuid() != 0)
    return true;
  const OrdinaryUser user = ordinary_user();
  return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
}

// The text `body` produced in a forked child running as ordinary_user().
inline std::string run_as_ordinary_user(const std::function<std::string()>& body) {
  return run_in_child([&] {
    if (!become_ordinary_user())
      return std::string("<could not become an ordinary user>");
    return body();
  });
}

}  // namespace corvane::testing
