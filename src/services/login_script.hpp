#pragma once

#include <string>
#include <string_view>

namespace corvane::services {

// Asks a messaging page whether its account is logged in; the page answers through the
// command update_login_status. The profile id goes between the two pieces, inside the
// single quotes that end the first piece and begin the second. The call goes through the
// bridge's invoke function (docs/bridge.md); its promise is left unread on purpose.
struct ScriptTemplate {
  std::string_view before_id;
  std::string_view after_id;
};

inline constexpr ScriptTemplate LOGIN_STATUS_SCRIPT{
    "\n"
    "            window.__CORVANE__.invoke(\"update_login_status\", { \n"
    "                profileId: '",
    "',\n"
    "                isLoggedIn: !!(\n"
    "                    localStorage.getItem(\"last-wid-md\") &&\n"
    "                    localStorage.getItem(\"WALid\")\n"
    "                )\n"
    "            })\n"
    "        ",
};

// The script with the id written as the contents of a single-quoted script string.
std::string fill_login_status_script(std::string_view profile_id);

}  // namespace corvane::services
