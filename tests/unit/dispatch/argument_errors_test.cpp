/*
 * Sends commands through a fresh Dispatcher for each table row and looks at how their arguments
 * are received. The small text builders produce the expected rejections, which are compared word
 * for word. The first test demands an exact rejection and that no profile was stored and no event
 * sent. The second only demands that the answer is not an argument rejection, so a body may still
 * fail there for reasons of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "dispatcher.hpp"

namespace corvane::testing {
namespace {

using shell::json;

// The common frame of the expected rejections; missing and bytes_for only supply the part after
// the colon. For key name of add_tag, missing gives: invalid args `name` for command `add_tag`:
// command add_tag missing required key name.
std::string invalid(const std::string& key, const std::string& command, const std::string& why) {
  return "invalid args `" + key + "` for command `" + command + "`: " + why;
}
std::string missing(const std::string& key, const std::string& command) {
  return invalid(key, command, "command " + command + " missing required key " + key);
}
// A bytes payload has no keys to search, so the expected error names the key the command reads
// first, such as id for remove_tag or profileId for detect_login_status.
std::string bytes_for(const std::string& key, const std::string& command) {
  return invalid(key, command,
                 "command " + command + " expected a value for key " + key +
                     " but the IPC call used a bytes payload");
}

// A complete, acceptable set of arguments for show_webview_js_style. Each rejection case built on
// it spoils a single key, so that key alone can be the cause.
const json rectangle = {{"id", "p1"}, {"x", 16}, {"y", 0}, {"width", 100}, {"height", 50}};

// base is taken by value, so the shared rectangle stays as it is and only the copy changes. A key
// that base lacks is added, which is how the state and appHandle row gets its extra keys.
json with(json base, const std::string& key, json value) {
  base[key] = std::move(value);
  return base;
}

// args holds either of the two payload forms that send accepts, JSON of any kind or raw bytes. The
// second test leaves error empty because it never compares it.
struct Case {
  std::string command;
  std::variant<json, shell::Bytes> args;
  std::string error;
};

// Every kind, both ways a command runs (at once or as a task), and the first unreadable key
// in reading order deciding the error.
TEST(ArgumentErrors, TheFirstUnreadableKeyInReadingOrderRejectsTheCall) {
  // With name and color both 5, the error is about name, the key read first. A payload that is an
  // array or null counts as lacking the key, not as having the wrong type, so the array of "a" and
  // "red" is still missing name.
  const Case cases[] = {
      {"add_tag", json::object(), missing("name", "add_tag")},
      {"add_tag", json{{"color", "red"}}, missing("name", "add_tag")},
      {"add_tag", json{{"name", "a"}}, missing("color", "add_tag")},
      {"add_tag", json{{"name", 5}, {"color", 5}},
       invalid("name", "add_tag", "invalid type: integer `5`, expected a string")},
      {"add_tag", json::array({"a", "red"}), missing("name", "add_tag")},
      {"add_tag", json(nullptr), missing("name", "add_tag")},
      {"update_tag", json{{"id", "t"}, {"name", 1.5}},
       invalid("name", "update_tag", "invalid type: floating point `1.5`, expected a string")},
      {"remove_tag", shell::Bytes{1, 2}, bytes_for("id", "remove_tag")},
      {"remove_profile", json{{"id", json::object()}},
       invalid("id", "remove_profile", "invalid type: object, expected a string")},
      {"add_profile", json{{"name", nullptr}},
       invalid("name", "add_profile", "invalid type: null, expected a string")},
      {"add_profile", json{{"name", "A"}, {"number", 5}},
       invalid("number", "add_profile", "invalid type: integer `5`, expected a string or null")},
      {"add_profile", json{{"name", "A"}, {"number", false}},
       invalid("number", "add_profile",
               "invalid type: boolean `false`, expected a string or null")},
      {"add_profile", shell::Bytes{}, bytes_for("name", "add_profile")},
      {"update_profile", json::object(), missing("profile", "update_profile")},
      {"update_profile", json{{"profile", "x"}},
       invalid("profile", "update_profile", "invalid type: string \"x\", expected struct Profile")},
      {"update_profile", json{{"profile", nullptr}},
       invalid("profile", "update_profile", "invalid type: null, expected struct Profile")},
      {"update_profile", json{{"profile", {{"id", 1}}}},
       invalid("profile", "update_profile", "invalid type: integer `1`, expected a string")},
      {"show_webview_js_style", json{{"id", "p1"}}, missing("x", "show_webview_js_style")},
      {"show_webview_js_style", with(rectangle, "x", "16"),
       invalid("x", "show_webview_js_style", "invalid type: string \"16\", expected a number")},
      {"show_webview_js_style", with(rectangle, "height", nullptr),
       invalid("height", "show_webview_js_style", "invalid type: null, expected a number")},
      {"show_webview_js_style", with(rectangle, "id", 3),
       invalid("id", "show_webview_js_style", "invalid type: integer `3`, expected a string")},
      {"hide_webview", json{{"id", json::array()}},
       invalid("id", "hide_webview", "invalid type: array, expected a string")},
      {"update_login_status", json{{"profileId", "p1"}, {"isLoggedIn", 1}},
       invalid("isLoggedIn", "update_login_status",
               "invalid type: integer `1`, expected a boolean")},
      {"update_login_status", json{{"profileId", "p1"}},
       missing("isLoggedIn", "update_login_status")},
      {"update_login_status", json{{"isLoggedIn", true}},
       missing("profileId", "update_login_status")},
      {"detect_login_status", json{{"profileId", true}, {"isLoggedIn", true}},
       invalid("profileId", "detect_login_status",
               "invalid type: boolean `true`, expected a string")},
      {"detect_login_status", shell::Bytes{0}, bytes_for("profileId", "detect_login_status")},
  };
  for (const auto& c : cases) {
    // A new dispatcher for each row ties the two emptiness checks below to this one call.
    Dispatcher dispatcher;
    auto answer = dispatcher.send(c.command, c.args);
    // The next check reads error(), which needs an answer without a value, so an unexpected
    // success ends the test here.
    ASSERT_FALSE(answer) << c.command << " answered " << *answer;
    EXPECT_EQ(answer.error(), c.error) << c.command;
    // The body did not run: nothing was saved and no event went out.
    EXPECT_TRUE(dispatcher.app_state.list_profiles()->empty()) << c.command;
    EXPECT_TRUE(dispatcher.fake.app->events().empty()) << c.command;
  }
}

// Values of every accepted form get past the readers to the body, whatever the body answers.
TEST(ArgumentErrors, AcceptedFormsReachTheBody) {
  // The numbers cover an integer, a fraction, a C++ double and an exponent form parsed from text.
  // The two bytes rows use commands for which that payload raises no argument error, unlike
  // remove_tag above.
  const Case cases[] = {
      {"show_webview_js_style", with(rectangle, "x", 16), ""},
      {"show_webview_js_style", with(rectangle, "x", 16.5), ""},
      {"show_webview_js_style", with(rectangle, "x", -1e3), ""},
      {"show_webview_js_style", with(rectangle, "x", json::parse("-1e3")), ""},
      // Managed values come from the shell whatever a page sends under their keys.
      {"show_webview_js_style", with(with(rectangle, "state", 1), "appHandle", "x"), ""},
      {"hide_all_webviews_js_style", shell::Bytes{9}, ""},
      {"get_tags", shell::Bytes{}, ""},
  };
  for (const auto& c : cases) {
    Dispatcher dispatcher;
    auto answer = dispatcher.send(c.command, c.args);
    if (!answer) {
      // A failure from the body is allowed; only the prefix that invalid() writes would show that
      // a reader turned a value down.
      EXPECT_FALSE(answer.error().starts_with("invalid args")) << answer.error();
    }
  }
}

}  // namespace
}  // namespace corvane::testing
