/*
 * Checks that update_profile swaps a whole record in the list, saves the list and returns it. Each
 * test compares the returned list or error with the file, the memory or both, so a change that
 * reaches only one of them shows up.
 */
#include "fixture.hpp"

namespace corvane::services::testing {
namespace {

using UpdateProfile = ProfileServiceTest;

// Sets many fields at once, the folder included, so a merge that kept some old values would not
// compare equal.
data::Profile changed_a() {
  data::Profile p = profile("a", "/somewhere/else");
  p.name = "Nuevo";
  p.unread = true;
  p.is_logged_in = true;
  p.number = "+1 555";
  p.muted = true;
  p.tags = {"t1", "t2"};
  p.last_notification_date = "2001-02-03T04:05:06-05:00";
  return p;
}

TEST_F(UpdateProfile, ReplacesTheFirstRecordWithTheIdWhole) {
  data::Profile old_a = profile("a", data_dir() / "profile_0");
  old_a.last_notification_date = "2020-01-01T00:00:00Z";
  // The id a is there twice on purpose: only the record at the front may change, and the one at
  // the end must stay as seeded.
  seed({old_a, profile("b", data_dir() / "profile_1"), profile("a", data_dir() / "profile_2")});

  auto list = service.update_profile(changed_a());

  ASSERT_TRUE(list) << list.error();
  const std::vector<data::Profile> expected = {changed_a(), profile("b", data_dir() / "profile_1"),
                                               profile("a", data_dir() / "profile_2")};
  EXPECT_EQ(*list, expected);
  EXPECT_EQ(on_disk(), expected);
  EXPECT_EQ(in_memory(), expected);
  EXPECT_TRUE(shell.app->events().empty());
}

TEST_F(UpdateProfile, UnknownIdChangesNothingButStillSaves) {
  seed({profile("a", data_dir() / "profile_0")});
  fs::remove(profiles_file());
  data::Profile other = changed_a();
  // Ids are matched by case, so "A" finds nothing; the file removed above must still be written
  // again.
  other.id = "A";

  auto list = service.update_profile(other);

  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(ids_of(*list), std::vector<std::string>{"a"});
  EXPECT_EQ(on_disk(), *list);
}

TEST_F(UpdateProfile, SaveFailureKeepsTheChangeInMemory) {
  seed({profile("a", data_dir() / "profile_0")});
  block_profiles_file();

  auto list = service.update_profile(changed_a());

  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().rfind("failed to write to profiles.json: ", 0), 0u) << list.error();
  // A failed save is reported to the caller, but the list in memory is not rolled back.
  EXPECT_EQ(in_memory(), std::vector<data::Profile>{changed_a()});
}

}  // namespace
}  // namespace corvane::services::testing
