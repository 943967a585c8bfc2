/*
 * Checks how a list of patterns, some of them exclusions, accepts or refuses a text, and then how
 * a permission table treats a grant. The two differ on an empty list: matches_patterns accepts the
 * text, but a grant without commands allows nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/permissions.hpp"

namespace {

struct Case {
  std::vector<std::string> patterns;
  std::string text;
  bool matches;
};

TEST(Patterns, StarStandsForAnyRunAndBangExcludes) {
  // A pattern must cover the whole text: a*b*c fits aXbYbZc, with the stars as X and YbZ, but not
  // aXbYc!, where the last character is left over. An exclusion that matches beats the star beside
  // it.
  const Case cases[] = {
      {{"main"}, "main", true},
      {{"main"}, "main2", false},
      {{"main"}, "Main", false},
      {{"https://*"}, "https://example.test/a?b", true},
      {{"https://*"}, "https:/", false},
      {{"https://*"}, "http://example.test", false},
      {{"*"}, "", true},
      {{"a*b*c"}, "aXbYbZc", true},
      {{"a*b*c"}, "aXbYc!", false},
      {{"*", "!main"}, "9f0c2a44-0000-4000-8000-000000000000", true},
      {{"*", "!main"}, "main", false},
      {{"*", "!shell:*"}, "get_profiles", true},
      {{"*", "!shell:*"}, "shell:event.listen", false},
      {{"!main"}, "other", false},  // exclusions alone include nothing
      {{}, "anything", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::matches_patterns(c.patterns, c.text), c.matches) << c.text;
  }
}

TEST(Patterns, AGrantWithoutCommandsAllowsNothing) {
  shell::Permissions table;
  // Local and remote are both granted, so the page's kind cannot be what causes the refusal.
  table.grants.push_back({.commands = {}, .local = true, .remote = true});
  EXPECT_FALSE(table.allows("get_profiles", {"main", "main", shell::PageKind::local}));
}

}  // namespace
