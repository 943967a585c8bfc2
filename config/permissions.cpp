#include "config/permissions.hpp"

namespace corvane::config {

shell::Permissions permissions() {
  shell::Permissions table;
  // The front-end's page: every command of the program (an unknown name is then not found).
  table.grants.push_back({
      .commands = {"*", "!shell:*"},
      .windows = {"main"},
      .webviews = {"main"},
      .local = true,
  });
  // A messaging page, whatever address it shows: only the login script's report, which the
  // command applies to the view's own profile alone.
  table.grants.push_back({
      .commands = {"update_login_status"},
      .windows = {"main"},
      .webviews = {"*", "!main"},
      .local = true,
      .remote = true,
  });
  // The shell's commands that the system uses, for the front-end's page alone: no other page
  // listens to the program's events or opens links.
  table.grants.push_back({
      .commands = {"shell:event.listen", "shell:event.unlisten", "shell:event.emit",
                   "shell:opener.open_url"},
      .windows = {"main"},
      .webviews = {"main"},
      .local = true,
  });
  table.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  return table;
}

}  // namespace corvane::config
