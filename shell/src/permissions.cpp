/*
 * Decides whether a caller may run a command: allows looks for one grant that fits in page kind,
 * command, window and webview, judging each list with matches_patterns and each pattern with
 * matches_pattern.
 */
#include "shell/permissions.hpp"

#include <algorithm>

namespace shell {

bool matches_pattern(std::string_view pattern, std::string_view text) {
  // Greedy matching with one point to return to: enough for "*", which never needs more.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching resumes after it: "a*c" on "abcc"
      // first spends its c on the third character, then comes back here and ends on the fourth.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// An empty list matches anything. A matching "!" pattern refuses wherever it stands, so the loop
// goes on after an inclusion; a list of exclusions alone matches nothing.
bool matches_patterns(const std::vector<std::string>& patterns, std::string_view text) {
  if (patterns.empty())
    return true;
  bool included = false;
  for (const auto& pattern : patterns) {
    if (pattern.starts_with('!')) {
      if (matches_pattern(std::string_view(pattern).substr(1), text))
        return false;
    } else if (!included) {
      included = matches_pattern(pattern, text);
    }
  }
  return included;
}

bool Permissions::allows(std::string_view command, const Caller& caller) const {
  return std::any_of(grants.begin(), grants.end(), [&](const Grant& grant) {
    const bool page = caller.page == PageKind::local ? grant.local : grant.remote;
    // A grant that names no command allows none, whatever its other fields say.
    return page && !grant.commands.empty() && matches_patterns(grant.commands, command) &&
           matches_patterns(grant.windows, caller.window) &&
           matches_patterns(grant.webviews, caller.webview);
  });
}

std::string not_allowed(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace shell
