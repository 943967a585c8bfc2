/*
 * Pins down which callers may run which commands under the build's permission table. Router
 * replaces the real command bodies with recorders, so the outcome of a call is either the word
 * handled or a refusal text. Callers differ in view label, window and kind of page, and the
 * constants cover the combinations the tests need. The last test builds its own table with a wide
 * grant, to get past permissions to the lookup of shell names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/permissions.hpp"
#include "fake_shell.hpp"
#include "routing.hpp"
#include "shell/commands.hpp"

namespace corvane::testing {
namespace {

using shell::PageKind;

// The word is no valid JSON, having no quotes of its own, but it comes back as given, so replies
// can be compared with it directly.
constexpr const char* handled = "handled";

// Every call goes through the table of the build; what gets past it reaches a recorder, for
// the shell's four commands as for the program's handler.
struct Router {
  FakeShell fake;
  // Names of the calls that got past the table, in order of arrival; it stays empty after a
  // refusal.
  std::vector<std::string> reached;
  // The second argument receives the program's commands under whatever name they come. It captures
  // this, so a Router must not be moved once built.
  shell::CommandRouter router{config::permissions(),
                              [this](const shell::AppHandle&, shell::Invoke invoke) {
                                reached.push_back(invoke.command);
                                invoke.responder.resolve_json(handled);
                              }};

  Router() {
    // Shell commands are looked up by name, so each needs a handler of its own; without one an
    // allowed call would be answered as not found.
    for (const char* name : {"shell:event.listen", "shell:event.unlisten", "shell:event.emit",
                             "shell:opener.open_url"}) {
      EXPECT_TRUE(router.add(name, [this](const shell::AppHandle&, shell::Invoke invoke) {
        reached.push_back(invoke.command);
        invoke.responder.resolve_json(handled);
      }));
    }
  }

  // "handled", or the rejection text.
  std::string send(const std::string& command, const shell::Caller& caller) {
    Answered answered;
    router.route(fake.handle, call(command, caller, shell::json::object(), answered));
    EXPECT_TRUE(answered.reply.has_value());
    // The outer star opens the optional and the inner one the result, so success and refusal both
    // come back as plain text.
    return *answered.reply ? **answered.reply : answered.reply->error();
  }
};

const shell::Caller main_local{"main", "main", PageKind::local};
const shell::Caller main_remote{"main", "main", PageKind::remote};
const shell::Caller messaging{"0b7d5c3e-2f1a-4c47-9a4e-2b1f6f0c9d11", "main", PageKind::remote};
// The same view label with a local page: a local page alone must not bring a messaging view the
// front-end's grants.
const shell::Caller messaging_local{"0b7d5c3e-2f1a-4c47-9a4e-2b1f6f0c9d11", "main",
                                    PageKind::local};
// The front-end's label and page kind in a different window, so only the window can cause its
// refusal.
const shell::Caller other_window{"main", "second", PageKind::local};

// The tests below loop over this list, so a new command is covered only once it is added here.
const char* const program_commands[] = {"get_profiles",
                                        "add_profile",
                                        "update_profile",
                                        "remove_profile",
                                        "get_tags",
                                        "add_tag",
                                        "update_tag",
                                        "remove_tag",
                                        "show_webview_js_style",
                                        "hide_webview",
                                        "hide_all_webviews_js_style",
                                        "update_login_status",
                                        "detect_login_status"};
const char* const shell_commands[] = {"shell:event.listen", "shell:event.unlisten",
                                      "shell:event.emit", "shell:opener.open_url"};

std::string refused(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

TEST(PermissionTable, TheFrontEndsPageMayCallEveryCommand) {
  Router r;
  for (const char* command : program_commands)
    EXPECT_EQ(r.send(command, main_local), handled) << command;
  for (const char* command : shell_commands)
    EXPECT_EQ(r.send(command, main_local), handled) << command;
}

TEST(PermissionTable, AMessagingPageMayOnlyReportItsLoginStatus) {
  Router r;
  for (const auto& caller : {messaging, messaging_local}) {
    for (const char* command : program_commands) {
      // Wrapping the command in a std::string makes == compare the text; two plain pointers would
      // be compared by address.
      const std::string expected =
          std::string(command) == "update_login_status" ? handled : refused(command);
      EXPECT_EQ(r.send(command, caller), expected) << command;
    }
    // Only the front-end's page hears the program's events or opens links.
    for (const char* command : shell_commands)
      EXPECT_EQ(r.send(command, caller), refused(command)) << command;
  }
}

TEST(PermissionTable, RefusesOtherCallersBeforeTheNameIsLookedUp) {
  struct Case {
    shell::Caller caller;
    std::string command;
    std::string expected;
  };
  // The recorder takes any name, so handled for get_profile_user_data_dir shows only that the
  // table let it through. Rejecting an unknown program name is left to the program's own handler.
  const Case cases[] = {
      // The front-end's view showing a remote address holds none of its grants.
      {main_remote, "get_profiles", refused("get_profiles")},
      {main_remote, "update_login_status", refused("update_login_status")},
      {main_remote, "shell:event.listen", refused("shell:event.listen")},
      {other_window, "get_profiles", refused("get_profiles")},
      // Names that no command has: the program's are looked up, the shell's are not granted.
      {main_local, "get_profile_user_data_dir", handled},
      {messaging, "get_profile_user_data_dir", refused("get_profile_user_data_dir")},
      {main_local, "shell:window.maximize", refused("shell:window.maximize")},
      {main_local, "shell:opener.open_path", refused("shell:opener.open_path")},
      {main_local, "shell:opener.reveal_item_in_dir", refused("shell:opener.reveal_item_in_dir")},
      {messaging, "Get_profiles", refused("Get_profiles")},
  };
  for (const auto& c : cases) {
    // A new Router for each row, so reached holds nothing from earlier calls when it is checked
    // after a refusal.
    Router r;
    EXPECT_EQ(r.send(c.command, c.caller), c.expected) << c.command << " from " << c.caller.webview;
    if (c.expected != handled) {
      EXPECT_TRUE(r.reached.empty()) << c.command;
    }
  }
}

TEST(PermissionTable, AShellNameWithoutACommandIsNotFound) {
  shell::Permissions everything;
  // The star covers any command name and local fits the front_end caller, so the table lets the
  // misspelt name pass. No command was added to this router, so the lookup is what fails.
  everything.grants.push_back({.commands = {"*"}, .local = true});
  FakeShell fake;
  shell::CommandRouter router(everything, {});
  Answered answered;
  router.route(fake.handle, call("shell:event.listne", front_end, {}, answered));
  ASSERT_TRUE(answered.reply.has_value());
  EXPECT_EQ(answered.reply->error(), "Command shell:event.listne not found");
}

}  // namespace
}  // namespace corvane::testing
