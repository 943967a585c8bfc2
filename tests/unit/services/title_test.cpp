/*
 * Checks what a change of title in a profile's page sets off: the unread flag and notification
 * date are updated and saved, two events go out, and a login script runs in the page. The fixture
 * seeds profiles a and b and opens a view for a, so a test can send a title straight to the
 * service; the last test goes through the registered hook instead. Outcomes are read back from the
 * saved file, the list in memory, the app's recorded events and the scripts the fake page was
 * given.
 */
#include <future>
#include <thread>

#include "data/json_writer.hpp"
#include "fixture.hpp"
#include "services/local_time.hpp"
#include "services/login_script.hpp"

namespace corvane::services::testing {
namespace {

// Old enough that a stamp made during the run can't be mistaken for it.
constexpr const char* kOldDate = "2000-01-01T00:00:00Z";

class TitleChange : public ProfileServiceTest {
 protected:
  void SetUp() override {
    data::Profile a = profile("a", data_dir() / "profile_0");
    a.last_notification_date = kOldDate;
    seed({a, profile("b", data_dir() / "profile_1")});
    page = open_view("a");
  }

  void title(const std::string& text) { service.on_title_changed("a", text, view("a")); }
  // Counts on a being seeded first and keeping its place in the file.
  data::Profile stored_a() const { return on_disk().front(); }

  // UTC, so that dates of one run compare as text.
  TimeZone utc{"UTC0"};
  std::shared_ptr<FakeWebview> page;
};

TEST_F(TitleChange, UnreadFollowsTheFirstCharacterOfTheTitle) {
  struct Case {
    std::string title;
    bool unread;
  };
  // Only the very first character counts: a lone "(" marks the profile unread, while " (3)" with
  // its leading space does not.
  for (const Case& c : {Case{"(3) Chats", true}, Case{"Chats", false}, Case{"", false},
                        Case{" (3)", false}, Case{"Chats (3)", false}, Case{"(", true}}) {
    SCOPED_TRACE("title \"" + c.title + "\"");
    data::Profile before = in_memory().front();
    // Starts from the opposite flag, so a handler that did nothing would fail. The date is put
    // back because an earlier unread case has stamped a new one.
    before.unread = !c.unread;
    before.last_notification_date = kOldDate;
    ASSERT_TRUE(service.update_profile(before));
    // Events pile up over the cases, so each case looks only at those after this count.
    const size_t events_before = shell.app->events().size();
    // The stamp must fall between this reading and the one taken after the call; all three are in
    // UTC, so comparing them as text orders them by time.
    const std::string earliest = local_rfc3339_now();

    title(c.title);

    const std::string latest = local_rfc3339_now();
    const data::Profile after = stored_a();
    EXPECT_EQ(after.unread, c.unread);
    ASSERT_TRUE(after.last_notification_date);
    if (c.unread) {
      EXPECT_GE(*after.last_notification_date, earliest);
      EXPECT_LE(*after.last_notification_date, latest);
    } else {
      EXPECT_EQ(after.last_notification_date, kOldDate);
    }
    EXPECT_EQ(in_memory().front(), after);

    const auto events = shell.app->events();
    // Both events go out for read titles too, the profile first and the title second.
    ASSERT_EQ(events.size(), events_before + 2);
    EXPECT_EQ(events[events_before].event, "profile-updated");
    // Compared as text, so key order and spacing have to match the compact form as well.
    EXPECT_EQ(events[events_before].payload.dump(),
              data::serialize_profile(after, data::JsonForm::compact).value());
    EXPECT_EQ(events[events_before + 1].event, "title-changed");
    EXPECT_EQ(events[events_before + 1].payload, shell::json::array({"a", c.title}));
  }
  EXPECT_EQ(on_disk()[1], profile("b", data_dir() / "profile_1"));
}

TEST_F(TitleChange, EveryChangeRunsTheLoginScriptInThePage) {
  title("Chats");
  title("Chats");
  EXPECT_EQ(page->scripts(), std::vector<std::string>(2, fill_login_status_script("a")));
}

TEST_F(TitleChange, TheSameUnreadTitleTwiceSavesAndSendsTwiceAndStampsAnew) {
  title("(1) Chats");
  data::Profile a = in_memory().front();
  a.last_notification_date = kOldDate;
  ASSERT_TRUE(service.update_profile(a));
  // With the file gone, what is read below can only come from the second title's save.
  fs::remove(profiles_file());

  title("(1) Chats");

  EXPECT_NE(stored_a().last_notification_date, kOldDate);
  EXPECT_EQ(stored_a().unread, true);
  const auto events = shell.app->events();
  // Two for each title; the update_profile call in between adds none.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].event, "profile-updated");
  EXPECT_EQ(events[3].payload, events[1].payload);
}

TEST_F(TitleChange, EventsGoOutAfterTheSave) {
  std::vector<bool> unread_on_disk;
  // Reads the file at the moment of each event. Had the save come after the first one, the list
  // would begin with the old flag.
  shell.app->on_emit([&](const corvane::testing::Emitted&) {
    unread_on_disk.push_back(on_disk().front().unread);
  });
  title("(2) Chats");
  EXPECT_EQ(unread_on_disk, (std::vector<bool>{true, true}));
}

TEST_F(TitleChange, AViewOfNoProfileOnlyRunsTheScript) {
  // "A" differs from the seeded id only in case, so it must match no profile. The removed file
  // would reappear if the list were saved anyway.
  auto stray = open_view("A");
  fs::remove(profiles_file());

  service.on_title_changed("A", "(1) Chats", view("A"));

  EXPECT_EQ(stray->scripts(), std::vector<std::string>{fill_login_status_script("A")});
  EXPECT_TRUE(shell.app->events().empty());
  EXPECT_FALSE(fs::exists(profiles_file()));
}

TEST_F(TitleChange, AScriptThePageRefusesChangesNothingElse) {
  page->fail_with("the main loop has ended");
  title("(1) Chats");
  EXPECT_TRUE(stored_a().unread);
  EXPECT_EQ(shell.app->events().size(), 2u);
}

TEST_F(TitleChange, TheScriptIsHandedOverBeforeTheListLock) {
  std::promise<void> evaluated;
  // A promise can be set only once, so this test must cause just one script run.
  page->on_eval([&](const std::string&) { evaluated.set_value(); });
  // Held by the test's thread, so the hook can run the script but can't get on to the list, the
  // save or the events.
  std::optional<state::ProfilesLock> held(app_state.lock_profiles().value());

  std::thread hook([&] { title("(1) Chats"); });
  // Hangs, and the suite's timeout fails it, if the hook waits for the lock first.
  evaluated.get_future().wait();
  EXPECT_TRUE(shell.app->events().empty());
  // Has to come before the join: the hook needs this lock to finish.
  held.reset();
  hook.join();

  EXPECT_EQ(shell.app->events().size(), 2u);
}

TEST_F(TitleChange, SaveFailureIsWrittenToStandardErrorAndSendsNothing) {
  block_profiles_file();

  std::string errors = stderr_of([&] { title("(1) Chats"); });

  // Finding the prefix at position 0 means that the message starts with it; the rest of the text
  // is left open.
  EXPECT_EQ(errors.rfind("failed to write to profiles.json: ", 0), 0u) << errors;
  EXPECT_EQ(lines_of(errors).size(), 1u);
  EXPECT_EQ(errors.back(), '\n');
  EXPECT_TRUE(shell.app->events().empty());
  // The change made in memory is kept even though it could not be saved.
  EXPECT_TRUE(in_memory().front().unread);
}

TEST_F(TitleChange, TheHookReachesTheRegisteredService) {
  ASSERT_TRUE(shell.handle.manage(service));

  on_profile_title_changed(view("a"), "(4) Chats");

  EXPECT_TRUE(stored_a().unread);
  const auto events = shell.app->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].payload, shell::json::array({"a", "(4) Chats"}));
  EXPECT_EQ(page->scripts().size(), 1u);
}

}  // namespace
}  // namespace corvane::services::testing
