/*
 * Checks what adding a profile returns, keeps in memory and writes to profiles.json. The tests
 * that need earlier profiles seed memory and file alike, call the service, then compare the answer
 * with one copy or both. Several of them concern the folder number: the search starts at the count
 * of profiles and moves up past a folder that is listed or present on disk. The last two make the
 * path lookup and the save fail, and only the failed save leaves the new profile in memory.
 */
#include "data/json_writer.hpp"
#include "fixture.hpp"
#include "forms.hpp"

namespace corvane::services::testing {
namespace {

using AddProfile = ProfileServiceTest;

TEST_F(AddProfile, FirstProfileOfAnEmptyList) {
  auto list = service.add_profile("Trabajo", "+34 600 000 000");

  ASSERT_TRUE(list) << list.error();
  // Asserted rather than expected, because front() on an empty list is undefined behaviour.
  ASSERT_EQ(list->size(), 1u);
  const data::Profile& added = list->front();
  EXPECT_TRUE(is_uuid_v4(added.id)) << added.id;
  EXPECT_EQ(added.name, "Trabajo");
  EXPECT_EQ(added.user_data_dir, data_dir() / "profile_0");
  EXPECT_FALSE(added.unread);
  EXPECT_FALSE(added.is_logged_in);
  EXPECT_FALSE(added.muted);
  EXPECT_EQ(added.number, "+34 600 000 000");
  EXPECT_TRUE(added.tags.empty());
  EXPECT_EQ(added.last_notification_date, std::nullopt);

  EXPECT_FALSE(fs::exists(added.user_data_dir)) << "the engine makes the folder, not the service";
  // Whole records are compared, so a field lost on its way through the JSON file shows here.
  EXPECT_EQ(on_disk(), *list);
  EXPECT_EQ(in_memory(), *list);
  EXPECT_TRUE(shell.app->events().empty());
}

TEST_F(AddProfile, NamesAndNumbersAreTakenAsGiven) {
  ASSERT_TRUE(service.add_profile("A", std::nullopt));
  ASSERT_TRUE(service.add_profile("A", ""));
  auto list = service.add_profile("", "7");

  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 3u);
  // An absent number and an empty one stay distinct: nullopt for the first record, "" for the
  // second.
  EXPECT_EQ((*list)[0].number, std::nullopt);
  EXPECT_EQ((*list)[1].name, "A");
  EXPECT_EQ((*list)[1].number, "");
  EXPECT_EQ((*list)[2].name, "");
  EXPECT_NE((*list)[0].id, (*list)[1].id);
  EXPECT_EQ((*list)[2].user_data_dir, data_dir() / "profile_2");
}

TEST_F(AddProfile, FolderNumberIsTheCountOfProfiles) {
  seed({profile("a", data_dir() / "profile_0"), profile("b", data_dir() / "profile_1"),
        profile("c", data_dir() / "profile_2")});

  auto list = service.add_profile("D", std::nullopt);

  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(ids_of(*list).size(), 4u);
  EXPECT_EQ(list->back().user_data_dir, data_dir() / "profile_3");
  // The earlier records keep their order, and the new one goes last.
  EXPECT_EQ(ids_of(std::vector(list->begin(), list->end() - 1)),
            (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(AddProfile, NeverTakesTheFolderOfAListedProfile) {
  // After profile_1's owner is gone, the count (2) names the folder that "c" uses, however
  // its path is spelled.
  for (const fs::path& folder_of_c :
       {data_dir() / "profile_2", data_dir() / "x" / ".." / "profile_2",
        data_dir() / "profile_2/"}) {
    SCOPED_TRACE(folder_of_c);
    // Each round starts again from two profiles. None of the folders is created, so only the
    // comparison with the listed paths can rule out profile_2.
    seed({profile("a", data_dir() / "profile_0"), profile("c", folder_of_c)});

    auto list = service.add_profile("D", std::nullopt);

    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->back().user_data_dir, data_dir() / "profile_3");
  }
}

TEST_F(AddProfile, NeverTakesAFolderThatExistsOnDisk) {
  // A removed profile's browser data, with its logged-in session, must not pass to a new
  // account; neither may whatever a link there leads to.
  seed({profile("a", data_dir() / "profile_0")});
  make_folder(data_dir() / "profile_1");
  // The link's target does not exist, so fs::exists, which follows links, would call profile_2
  // free. The search starts at 1 and has to pass both 1 and 2.
  fs::create_symlink(data_dir() / "nowhere", data_dir() / "profile_2");

  auto list = service.add_profile("B", std::nullopt);

  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->back().user_data_dir, data_dir() / "profile_3");
  EXPECT_EQ(read_text(data_dir() / "profile_1" / "Local Storage" / "leveldb"), "session");
}

TEST_F(AddProfile, PathServiceFailureAddsNothing) {
  seed({profile("a", data_dir() / "profile_0")});
  const std::string before = read_text(profiles_file());
  shell.app->fail_paths_with("no home folder");

  auto list = service.add_profile("B", std::nullopt);

  ASSERT_FALSE(list);
  EXPECT_EQ(list.error(), "no home folder");
  EXPECT_EQ(ids_of(in_memory()), std::vector<std::string>{"a"});
  EXPECT_EQ(read_text(profiles_file()), before);
}

TEST_F(AddProfile, SaveFailureKeepsTheChangeInMemory) {
  seed({profile("a", data_dir() / "profile_0")});
  // Blocked only after seed(), which has to save the list itself.
  block_profiles_file();

  auto list = service.add_profile("B", std::nullopt);

  ASSERT_FALSE(list);
  // rfind with position 0 tests for a prefix; the rest of the message may vary with the system.
  EXPECT_EQ(list.error().rfind("failed to write to profiles.json: ", 0), 0u) << list.error();
  ASSERT_EQ(in_memory().size(), 2u);
  EXPECT_EQ(in_memory().back().name, "B");

  // The next successful save writes it too.
  fs::remove_all(profiles_file());
  ASSERT_TRUE(service.add_profile("C", std::nullopt));
  // Three are a, the B whose own save failed, and C.
  EXPECT_EQ(on_disk().size(), 3u);
}

}  // namespace
}  // namespace corvane::services::testing
