/*
 * Runs commands through dispatch to their real bodies over the fake shell, and checks the answer
 * text together with what a call leaves behind: the profiles in memory, files in the data
 * directory, events and standard output. Starting profiles are passed to the Dispatcher's
 * constructor, which keeps them in memory, or written to disk for a body that reads the file.
 * State carries over between calls on the same Dispatcher, so several tests depend on the order of
 * their calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/json_writer.hpp"
#include "dispatcher.hpp"

namespace corvane::testing {
namespace {

using shell::json;
namespace fs = std::filesystem;

// Fields left alone here keep their defaults, which the compact-form test spells out: flags false,
// number and last_notification_date null, tags empty.
data::Profile profile(std::string id) {
  data::Profile p;
  p.id = std::move(id);
  p.name = "Cuenta " + p.id;
  p.user_data_dir = "/data/" + p.id;
  return p;
}

// Opening a file for writing does not create its directory, so that comes first. The stream is a
// temporary, so the file is closed before the function returns and the next command can read it.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The label decides whose report counts: a caller labelled p1 can report for p1, while one
// labelled p2 reporting for p1 changes nothing.
shell::Caller messaging(std::string label) {
  return {std::move(label), "main", shell::PageKind::remote};
}

TEST(Commands, ANameIsFoundWholeAndByteForByte) {
  Dispatcher dispatcher;
  // Trimming, ignoring case or matching by prefix would let one of these names reach a command.
  for (const char* name :
       {"get_Profiles", "get_profiles ", " get_profiles", "get", "", "get_profile_user_data_dir"}) {
    // For the empty name the expected text has two spaces in a row, since nothing stands between
    // them.
    EXPECT_EQ(dispatcher.send(name, json::object()).error(),
              "Command " + std::string(name) + " not found");
  }
}

TEST(Commands, GetProfilesAnswersTheListInItsCompactForm) {
  data::Profile ana = profile("p1");
  // The quotes must come out escaped, but the ñ as it is and not as a numeric escape.
  ana.name = "Ana \"A\" ñ";
  ana.unread = true;
  ana.tags = {"t1", "t2"};
  ana.last_notification_date = "2024-05-01T10:00:00+02:00";
  data::Profile bo = profile("p2");
  // An empty number is not an absent one: this is written as an empty string, while the number
  // left unset on ana is written as null.
  bo.number = "";
  Dispatcher dispatcher({ana, bo});
  // Comparing raw text also pins the order of the keys and the lack of spaces, which comparing
  // parsed JSON could miss.
  const std::string expected =
      R"([{"id":"p1","name":"Ana \"A\" ñ","user_data_dir":"/data/p1","unread":true,)"
      R"("is_logged_in":false,"number":null,"muted":false,"tags":["t1","t2"],)"
      R"("last_notification_date":"2024-05-01T10:00:00+02:00"},)"
      R"({"id":"p2","name":"Cuenta p2","user_data_dir":"/data/p2","unread":false,)"
      R"("is_logged_in":false,"number":"","muted":false,"tags":[],)"
      R"("last_notification_date":null}])";
  EXPECT_EQ(dispatcher.send("get_profiles", json::object()), expected);
  // Keys it does not read, the managed value's key among them, change nothing.
  EXPECT_EQ(dispatcher.send("get_profiles", json{{"service", "forged"}, {"x", 1}}), expected);
  EXPECT_EQ(Dispatcher().send("get_profiles", json::array()), "[]");
}

TEST(Commands, GetTagsReadsTheFileOnEveryCallAndPassesStorageFailuresOn) {
  Dispatcher dispatcher;
  const fs::path file = dispatcher.fake.data_dir() / "global-tags.json";
  // No file exists yet, and that counts as an empty list rather than a failure.
  EXPECT_EQ(dispatcher.send("get_tags", json::object()), "[]");
  // The file has line breaks and indents but the expected answer has none, so the body cannot
  // simply pass the file's text on.
  write_file(file,
             "[\n  {\n    \"id\": \"t1\",\n    \"name\": \"Trabajo\",\n    \"color\": "
             "\"#ff0000\"\n  }\n]");
  EXPECT_EQ(dispatcher.send("get_tags", json::object()),
            R"([{"id":"t1","name":"Trabajo","color":"#ff0000"}])");
  // The byte 0xff never occurs in UTF-8, so this read must fail; an answer kept from the previous
  // call would hide that.
  write_file(file, "[\xff]");
  EXPECT_EQ(dispatcher.send("get_tags", json::object()).error(),
            "failed to read global-tags.json: contents are not valid UTF-8");
}

TEST(Commands, AddProfileTakesAnAbsentNullOrEmptyNumber) {
  // Each pair holds the arguments and the number expected in the new profile. Absent and null both
  // end as null, while an empty string stays an empty string. The last row also shows that an
  // empty name and an unknown key are accepted.
  const std::pair<json, json> cases[] = {
      {json{{"name", "Ana"}}, nullptr},
      {json{{"name", "Ana"}, {"number", nullptr}}, nullptr},
      {json{{"name", "Ana"}, {"number", ""}}, ""},
      {json{{"number", "600"}, {"name", ""}, {"extra", true}}, "600"},
  };
  for (const auto& [args, number] : cases) {
    Dispatcher dispatcher;
    auto answer = dispatcher.send("add_profile", args);
    ASSERT_TRUE(answer) << answer.error();
    const json list = json::parse(*answer);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], args["name"]);
    EXPECT_EQ(list[0]["number"], number) << args.dump();
  }
}

TEST(Commands, UpdateProfileTakesTheArrayFormLikeTheObjectForm) {
  Dispatcher dispatcher({profile("p1")});
  // The elements stand in the order in which the fields are written out: id, name, user_data_dir,
  // unread, is_logged_in, number, muted, tags, last_notification_date. "600" is sixth and so
  // becomes the number.
  const json array = {"p1", "Nuevo", "/data/p1", true, false, "600", true, {"t1"}, nullptr};
  auto answer = dispatcher.send("update_profile", json{{"profile", array}});
  ASSERT_TRUE(answer) << answer.error();
  const json object = json::parse(*answer)[0];
  EXPECT_EQ(object["name"], "Nuevo");
  EXPECT_EQ(object["number"], "600");
  EXPECT_EQ(object["tags"], json::array({"t1"}));
  // This can hold only if shell::json keeps keys in the order it parsed them; sorted keys would
  // put is_logged_in before name.
  EXPECT_EQ(dispatcher.send("get_profiles", json::object()), "[" + object.dump() + "]");
}

TEST(Commands, ABodysFailureTextReachesThePageUnchanged) {
  Dispatcher dispatcher;
  write_file(dispatcher.fake.data_dir() / "global-tags.json",
             R"([{"id":"t1","name":"Trabajo","color":"red"}])");
  data::Profile tagged = profile("p1");
  tagged.tags = {"t1"};
  // The tagged profile goes to disk only. The dispatcher was built with no profiles in memory, so
  // the refusal must come from reading this file.
  write_file(dispatcher.fake.data_dir() / "profiles.json",
             *data::serialize_profiles({tagged}, data::JsonForm::pretty));
  EXPECT_EQ(dispatcher.send("remove_tag", json{{"id", "t1"}}).error(),
            "Cannot delete tag that is assigned to profiles");
}

// A messaging page reports for its own profile only; the front-end's page for any.
TEST(Commands, UpdateLoginStatusAppliesOnlyTheCallingViewsOwnReport) {
  Dispatcher dispatcher({profile("p1"), profile("p2")});
  // Looks the profile up again on each check, so it sees the latest state. The result is
  // dereferenced directly, so id must be one given to the constructor.
  auto logged_in = [&](const std::string& id) {
    return (*dispatcher.app_state.find_profile(id))->is_logged_in;
  };
  const json p1_in = {{"profileId", "p1"}, {"isLoggedIn", true}};

  // A report for someone else's profile gets the same null as an accepted one. Only the checks
  // that follow show that nothing was changed, sent or saved.
  EXPECT_EQ(dispatcher.send("update_login_status", p1_in, messaging("p2")), "null");
  EXPECT_FALSE(logged_in("p1"));
  EXPECT_TRUE(dispatcher.fake.app->events().empty());
  EXPECT_FALSE(fs::exists(dispatcher.fake.data_dir() / "profiles.json"));

  EXPECT_EQ(dispatcher.send("update_login_status", p1_in, messaging("p1")), "null");
  EXPECT_TRUE(logged_in("p1"));
  ASSERT_EQ(dispatcher.fake.app->events().size(), 1u);
  EXPECT_EQ(dispatcher.fake.app->events()[0].event, "profile-updated");

  EXPECT_EQ(dispatcher.send("update_login_status", json{{"profileId", "p2"}, {"isLoggedIn", true}}),
            "null");
  EXPECT_TRUE(logged_in("p2"));
  // An id that no profile has changes nothing and is answered the same way.
  EXPECT_EQ(dispatcher.send("update_login_status", json{{"profileId", "zz"}, {"isLoggedIn", true}}),
            "null");
  // One event came from p1's own view and one from the front-end's report for p2; the ignored
  // report and the unknown id added none.
  EXPECT_EQ(dispatcher.fake.app->events().size(), 2u);
}

TEST(Commands, DetectLoginStatusWritesOneLine) {
  Dispatcher dispatcher;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(
      dispatcher.send("detect_login_status", json{{"profileId", "abc"}, {"isLoggedIn", true}}),
      "null");
  EXPECT_EQ(
      dispatcher.send("detect_login_status", json{{"isLoggedIn", false}, {"profileId", "abc"}}),
      "null");
  // Each call adds one line, with the flag printed as a word and not as 1 or 0.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abc: true\nabc: false\n");
}

}  // namespace
}  // namespace corvane::testing
