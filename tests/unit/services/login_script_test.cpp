#include "services/login_script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "shell/json.hpp"

namespace corvane::services {
namespace {

constexpr std::string_view kBridgeInvoke = "window.__CORVANE__.invoke";

// Starts with one empty line and opens another at each line feed, so n line feeds give n + 1
// lines. std::getline would drop an empty last line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

TEST(LoginScript, LineByLine) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string script = fill_login_status_script(id);

  const std::vector<std::string> expected = {
      "",
      std::string(12, ' ') + std::string(kBridgeInvoke) + "(\"update_login_status\", { ",
      std::string(16, ' ') + "profileId: '" + id + "',",
      std::string(16, ' ') + "isLoggedIn: !!(",
      std::string(20, ' ') + "localStorage.getItem(\"last-wid-md\") &&",
      std::string(20, ' ') + "localStorage.getItem(\"WALid\")",
      std::string(16, ' ') + ")",
      std::string(12, ' ') + "})",
      std::string(8, ' '),
  };
  EXPECT_EQ(split_lines(script), expected);
  EXPECT_EQ(script.find('\r'), std::string::npos);
  // Without the bridge's name: 1 for the leading line feed, 12 + 26 for the rest of that line, 1
  // for its line feed, and 16 + 12 up to the opening quote make 68.
  EXPECT_EQ(LOGIN_STATUS_SCRIPT.before_id.size() - kBridgeInvoke.size(), 68u);
  EXPECT_EQ(LOGIN_STATUS_SCRIPT.after_id.size(), 185u);
}

TEST(LoginScript, TheIdIsEscapedForASingleQuotedLiteral) {
  struct Case {
    std::string id;
    std::string literal;
  };
  // U+2028 and U+2029 end a line in JavaScript, so they are escaped like line feeds. U+2027 shares
  // their first two bytes and has to pass unchanged, and an id that ends after those two bytes
  // must not be read beyond its end. Double quotes and tabs need no escape between single quotes.
  const std::vector<Case> cases = {
      {"back\\slash", "back\\\\slash"},
      {"it's", "it\\'s"},
      {"line\nfeed", "line\\nfeed"},
      {"carriage\rreturn", "carriage\\rreturn"},
      {"line\xE2\x80\xA8separator", "line\\u2028separator"},
      {"paragraph\xE2\x80\xA9separator", "paragraph\\u2029separator"},
      {"\"double\" \xC3\xB1 \xE2\x80\xA7 \t", "\"double\" \xC3\xB1 \xE2\x80\xA7 \t"},
      {"cut short \xE2\x80", "cut short \xE2\x80"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    const std::string script = fill_login_status_script(c.id);
    EXPECT_EQ(script, std::string(LOGIN_STATUS_SCRIPT.before_id) + c.literal +
                          std::string(LOGIN_STATUS_SCRIPT.after_id));
  }
}

#ifdef CORVANE_NODE

// Runs the filled script in a real script engine, with the bridge and the page's storage
// stood in for, and returns what it sent.
class InAPage : public ::testing::Test {
 protected:
  // Node gets the script and the storage as files, so quotes and line feeds in an id never reach
  // the command line. Each ofstream is a temporary that closes at the end of its statement, so the
  // files are complete before Node starts.
  shell::json run(const std::string& profile_id, const shell::json& storage) {
    const auto dir = temp.path();
    std::ofstream(dir / "script.js", std::ios::binary) << fill_login_status_script(profile_id);
    std::ofstream(dir / "storage.json", std::ios::binary) << storage.dump();
    // As in a browser, getItem gives null for a missing key. The promise from invoke never
    // settles; the page only notes whether the script's own value is that promise.
    std::ofstream(dir / "page.js") << R"(
const fs = require('fs');
const vm = require('vm');
const [script, storage] = process.argv.slice(2).map((f) => fs.readFileSync(f, 'utf8'));
const store = JSON.parse(storage);
const calls = [];
const window = { __CORVANE__: { invoke: (command, args) => {
  calls.push({ command, args });
  return new Promise(() => {});
} } };
const localStorage = {
  getItem: (key) => (Object.prototype.hasOwnProperty.call(store, key) ? store[key] : null),
};
const value = vm.runInNewContext(script, { window, localStorage });
process.stdout.write(JSON.stringify({ calls, promise: value instanceof Promise }));
)";
    const std::string command = std::string("'") + CORVANE_NODE + "' '" +
                                (dir / "page.js").string() + "' '" + (dir / "script.js").string() +
                                "' '" + (dir / "storage.json").string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[512];
      // Read to the end before pclose waits, since a child blocked on a full pipe would not exit.
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
      ::pclose(pipe);
    }
    // With exceptions off, output that is not JSON gives a discarded value, and the caller's
    // comparison fails instead of the parse throwing.
    return shell::json::parse(out, nullptr, false);
  }

  corvane::testing::TempDir temp;
};

// The array holds exactly one call, so a script that reported twice would not match.
shell::json sent(const std::string& id, bool logged_in) {
  return {
      {"calls", shell::json::array({{{"command", "update_login_status"},
                                     {"args", {{"profileId", id}, {"isLoggedIn", logged_in}}}}})},
      {"promise", true}};
}

TEST_F(InAPage, LoggedInOnlyWithBothKeysNonEmpty) {
  struct Case {
    shell::json storage;
    bool logged_in;
  };
  // An empty string is falsy in JavaScript, so a key that is present but empty counts as logged
  // out, just like a missing one.
  const std::vector<Case> cases = {
      {{{"last-wid-md", "1234@c.us"}, {"WALid", "5678@lid"}}, true},
      {{{"last-wid-md", "1234@c.us"}}, false},
      {{{"WALid", "5678@lid"}}, false},
      {{{"last-wid-md", "1234@c.us"}, {"WALid", ""}}, false},
      {{{"last-wid-md", ""}, {"WALid", "5678@lid"}}, false},
      {shell::json::object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storage.dump());
    EXPECT_EQ(run("p1", c.storage), sent("p1", c.logged_in));
  }
}

TEST_F(InAPage, ThePageReportsTheIdAsGiven) {
  // Both keys are set so that only the id varies. An unescaped quote in it would end the literal
  // early, and the page would send something else or nothing.
  const shell::json both = {{"last-wid-md", "x"}, {"WALid", "y"}};
  for (const std::string id :
       {"0f8fad5b-d9cb-469f-a165-70867728950e", "it's", "back\\slash\\", "'); alert(1); ('",
        "line\nfeed\r", "sep\xE2\x80\xA8\xE2\x80\xA9", "\"\xC3\xB1\xC3\xA1nd\xC3\xBA\""}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(run(id, both), sent(id, true));
  }
}

#endif

}  // namespace
}  // namespace corvane::services
