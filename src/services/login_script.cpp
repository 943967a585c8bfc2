#include "services/login_script.hpp"

namespace corvane::services {

namespace {

// Everything that would end the literal or the line it sits on; U+2028 and U+2029 end lines
// in older script engines.
void append_escaped(std::string& out, std::string_view id) {
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\'') {
      out += "\\'";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\xE2' && i + 2 < id.size() && id[i + 1] == '\x80' &&
               (id[i + 2] == '\xA8' || id[i + 2] == '\xA9')) {
      out += id[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string fill_login_status_script(std::string_view profile_id) {
  std::string script;
  script.reserve(LOGIN_STATUS_SCRIPT.before_id.size() + profile_id.size() +
                 LOGIN_STATUS_SCRIPT.after_id.size() + 8);
  script += LOGIN_STATUS_SCRIPT.before_id;
  append_escaped(script, profile_id);
  script += LOGIN_STATUS_SCRIPT.after_id;
  return script;
}

}  // namespace corvane::services
