/*
 * Checks how a reported login state reaches memory, profiles.json and the event sent to the
 * application. Memory changes first, then the file is saved, then the event goes out: an equal
 * state or an unknown id stops before the save, and a failed save stops the event. The last test
 * covers handing the login script to a view.
 */
#include "data/json_writer.hpp"
#include "fixture.hpp"
#include "services/login_script.hpp"

namespace corvane::services::testing {
namespace {

class LoginStatus : public ProfileServiceTest {
 protected:
  void SetUp() override {
    // Two records share the id "a", so a test can tell a change to the first match from a change
    // to both.
    seed({profile("a", data_dir() / "profile_0"), profile("b", data_dir() / "profile_1"),
          profile("a", data_dir() / "profile_2")});
  }
};

TEST_F(LoginStatus, AChangeIsSavedAndSentOnce) {
  ASSERT_TRUE(service.update_login_status("a", true));

  const auto stored = on_disk();
  EXPECT_TRUE(stored[0].is_logged_in);
  EXPECT_FALSE(stored[2].is_logged_in) << "only the first profile with the id";
  EXPECT_EQ(in_memory(), stored);
  const auto events = shell.app->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "profile-updated");
  // The event carries the whole record as saved, with the new state in it.
  EXPECT_EQ(events[0].payload.dump(),
            data::serialize_profile(stored[0], data::JsonForm::compact).value());
}

TEST_F(LoginStatus, AnEqualReportOrAnUnknownIdChangesNothing) {
  // With the file gone, any save would show by bringing it back.
  fs::remove(profiles_file());
  EXPECT_TRUE(service.update_login_status("a", false));
  EXPECT_TRUE(service.update_login_status("A", true));
  EXPECT_TRUE(service.update_login_status("", true));

  EXPECT_FALSE(fs::exists(profiles_file()));
  EXPECT_TRUE(shell.app->events().empty());
  for (const auto& p : in_memory())
    EXPECT_FALSE(p.is_logged_in);
}

TEST_F(LoginStatus, SaveFailureIsTheAnswerAndSendsNothing) {
  block_profiles_file();

  auto done = service.update_login_status("b", true);

  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().rfind("failed to write to profiles.json: ", 0), 0u) << done.error();
  EXPECT_TRUE(shell.app->events().empty());
  EXPECT_TRUE(in_memory()[1].is_logged_in);
}

TEST_F(LoginStatus, TheScriptIsHandedToTheViewFilledWithTheId) {
  auto page = open_view("a");

  // The script is filled from the argument, not from the view's label, which is "a" here.
  ASSERT_TRUE(service.run_login_status_script(view("a"), "it's"));
  EXPECT_EQ(page->scripts(), std::vector<std::string>{fill_login_status_script("it's")});

  page->fail_with("the main loop has ended");
  auto refused = service.run_login_status_script(view("a"), "a");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the main loop has ended");
}

}  // namespace
}  // namespace corvane::services::testing
