#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/invoke.hpp"

namespace shell {

// Patterns: "*" stands for any run of characters, everything else for itself. A text matches a
// list of patterns when it matches one of its plain patterns and none of its patterns that
// begin with "!"; an empty list matches every text.
bool matches_pattern(std::string_view pattern, std::string_view text);
bool matches_patterns(const std::vector<std::string>& patterns, std::string_view text);

// Allows the commands it names to every caller that matches all of its fields.
struct Grant {
  std::vector<std::string> commands{};  // command-name patterns
  std::vector<std::string> windows{};   // patterns of the label of the window holding the view
  std::vector<std::string> webviews{};  // patterns of the view's label
  bool local = false;                 // pages served from the embedded files
  bool remote = false;                // every other address
};

// The permission table, fixed at build time. Nothing is allowed that no grant allows. Every
// command, the program's and the shell's, passes it before its name is looked up.
struct Permissions {
  std::vector<Grant> grants;
  // Addresses the link opener may open.
  std::vector<std::string> opener_scope;

  bool allows(std::string_view command, const Caller& caller) const;
};

// The rejection of a refused call: "Command <name> not allowed by ACL".
std::string not_allowed(std::string_view command);

}  // namespace shell
