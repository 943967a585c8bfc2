/*
 * Checks the removal of a profile: its records leave memory and profiles.json, its view is closed
 * and its browser folder is deleted. While a closed view still holds its files, the folder stays
 * with a mark in it and goes when the view releases them; without a view that can be closed, it
 * goes during the call. A folder that may not be deleted is kept and the reason goes to standard
 * error, yet the removal succeeds. Other tests cover marked folders found at the next start, a
 * failed save, and the locking.
 */
#include <fstream>
#include <future>
#include <thread>

#include "fixture.hpp"
#include "services/profile_folders.hpp"

namespace corvane::services::testing {
namespace {

class RemoveProfile : public ProfileServiceTest {
 protected:
  // Removes `id` and checks the ids of the list that the removal answers; gives what went to
  // standard error meanwhile.
  std::string remove_checked(const std::string& id, const std::vector<std::string>& listed) {
    // ASSERT_ macros need a function that returns void, which the lambda is and remove_checked is
    // not. A failed one leaves only the lambda, so the captured text is still returned.
    return stderr_of([&] {
      auto list = service.remove_profile(id);
      ASSERT_TRUE(list) << list.error();
      EXPECT_EQ(ids_of(*list), listed);
    });
  }
};

constexpr std::string_view kFailure = "Failed to delete directory for profile a: ";

TEST_F(RemoveProfile, WithoutAViewTheFolderGoesAtOnce) {
  seed({profile("a", make_folder(data_dir() / "profile_0")),
        profile("b", make_folder(data_dir() / "profile_1"))});

  std::string errors = remove_checked("a", {"b"});

  EXPECT_EQ(errors, "");
  EXPECT_FALSE(fs::exists(data_dir() / "profile_0"));
  EXPECT_EQ(read_text(data_dir() / "profile_1" / "Local Storage" / "leveldb"), "session");
  EXPECT_EQ(ids_of(on_disk()), std::vector<std::string>{"b"});
  EXPECT_EQ(ids_of(in_memory()), std::vector<std::string>{"b"});
  EXPECT_TRUE(shell.app->events().empty());
}

TEST_F(RemoveProfile, NeverOpenedProfileHasNoFolderToDelete) {
  seed({profile("a", data_dir() / "profile_0"), profile("b", data_dir() / "profile_1")});

  std::string errors = remove_checked("a", {"b"});

  // A missing folder gives only this message; remove_checked has already asserted that the removal
  // itself succeeded.
  EXPECT_EQ(errors, std::string(kFailure) + "No such file or directory\n");
  EXPECT_EQ(ids_of(on_disk()), std::vector<std::string>{"b"});
}

TEST_F(RemoveProfile, EveryRecordWithTheIdGoesAndTheOthersKeepTheirOrder) {
  // Two records share the id, and both go, whereas a login report changes only the first match.
  seed({profile("a", data_dir() / "profile_0"), profile("b", data_dir() / "profile_1"),
        profile("a", data_dir() / "profile_2"), profile("c", data_dir() / "profile_3")});

  (void)remove_checked("a", {"b", "c"});
  EXPECT_EQ(ids_of(on_disk()), (std::vector<std::string>{"b", "c"}));
}

TEST_F(RemoveProfile, UnknownIdStillClosesItsViewAndRewritesTheFile) {
  seed({profile("a", make_folder(data_dir() / "profile_0"))});
  // No record has the id "A". The profile "a" differs only in case, and its folder has to survive.
  auto stray = open_view("A");
  // Deleted so that its return proves a save, although the list stays the same.
  fs::remove(profiles_file());

  std::string errors = remove_checked("A", {"a"});

  EXPECT_EQ(errors, "");
  EXPECT_TRUE(stray->closed());
  EXPECT_EQ(ids_of(on_disk()), std::vector<std::string>{"a"});
  EXPECT_TRUE(fs::exists(data_dir() / "profile_0" / "Local Storage"));
}

TEST_F(RemoveProfile, TheViewIsClosedBeforeItsFolderGoes) {
  const fs::path folder = make_folder(data_dir() / "profile_0");
  seed({profile("a", folder), profile("b", data_dir() / "profile_1")});
  auto view = open_view("a");
  // Stored so that the later check can show that the removal forgets it.
  ASSERT_TRUE(app_state.set_placement("a", {10, 20, 300, 400, true}));

  std::string errors = remove_checked("a", {"b"});

  // The command has answered; the engine still holds the folder.
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(view->closed());
  EXPECT_TRUE(fs::exists(folder / "Local Storage" / "leveldb"));
  EXPECT_EQ(app_state.get_placement("a").value(), std::nullopt);
  EXPECT_EQ(ids_of(on_disk()), std::vector<std::string>{"b"});

  // A profile added meanwhile does not move into the folder that is about to go.
  auto added = service.add_profile("C", std::nullopt);
  ASSERT_TRUE(added) << added.error();
  // One profile is left, so the search starts at profile_1, which b has, and ends at profile_2.
  EXPECT_EQ(added->back().user_data_dir, data_dir() / "profile_2");

  // Until then it carries the removal's mark, for a next start to finish the job if this run
  // ends first.
  EXPECT_EQ(read_text(folder / removal_mark), "a");

  // The deletion runs inside release_files(), so its messages have to be captured around this call
  // and not around the removal.
  errors = stderr_of([&] { view->release_files(); });
  EXPECT_EQ(errors, "");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(data_dir() / "profiles.json"));
}

TEST_F(RemoveProfile, AFolderTakenOverBeforeTheReleaseIsKept) {
  const fs::path folder = make_folder(data_dir() / "profile_0");
  seed({profile("a", folder), profile("b", data_dir() / "profile_1")});
  auto view = open_view("a");
  ASSERT_TRUE(service.remove_profile("a"));
  // Profile b moves into the folder after the removal was answered but before the release. The
  // check for other users therefore has to be made at the release, against the list as it is then.
  ASSERT_TRUE(service.update_profile(profile("b", folder)));

  std::string errors = stderr_of([&] { view->release_files(); });

  EXPECT_EQ(errors, std::string(kFailure) + "refusing to delete " + folder.string() +
                        ", which profile b also uses\n");
  EXPECT_TRUE(fs::exists(folder / "Local Storage" / "leveldb"));
  // The mark goes too, so that the folder b now uses no longer counts as waiting for deletion.
  EXPECT_FALSE(fs::exists(folder / removal_mark));
}

// A run that ended before the engine let go of a removed profile's folder left it marked: the
// next start deletes it, unless a listed profile uses it.
TEST_F(RemoveProfile, TheNextStartDeletesTheMarkedFoldersThatNoListedProfileUses) {
  // This folder is marked as well, but the data folder reaches it only through a link.
  const fs::path elsewhere = make_folder(shell.temp.path() / "elsewhere");
  std::ofstream(elsewhere / removal_mark) << "x";
  fs::create_directories(data_dir());
  fs::create_symlink(elsewhere, data_dir() / "link");
  struct Case {
    const char* name;
    fs::path folder;
    bool marked;
    bool kept;
  };
  // The list passed in decides, not the mark: profile_2 is marked for r, and r is still listed
  // with it, so it stays. Deleting profile_3 would take c's inner folder along, so it stays as
  // well.
  const Case cases[] = {
      {"marked, no profile uses it", data_dir() / "profile_0", true, false},
      {"marked, a listed profile uses it", data_dir() / "profile_1", true, true},
      {"marked, the removed profile is still listed", data_dir() / "profile_2", true, true},
      {"marked, a listed profile uses a folder inside it", data_dir() / "profile_3", true, true},
      {"not marked", data_dir() / "profile_4", false, true},
  };
  for (const auto& c : cases) {
    make_folder(c.folder);
    if (c.marked)
      std::ofstream(c.folder / removal_mark) << "r";
  }
  const std::vector<data::Profile> listed = {
      profile("b", data_dir() / "profile_1"),
      profile("r", data_dir() / "profile_2"),
      profile("c", data_dir() / "profile_3" / "inner"),
  };

  std::string errors = stderr_of([&] { delete_marked_folders(data_dir(), listed); });

  EXPECT_EQ(errors, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(c.folder), c.kept);
    if (c.kept) {
      EXPECT_EQ(read_text(c.folder / "Local Storage" / "leveldb"), "session");
      // A folder that is kept loses its mark, or a later start with a shorter list could delete
      // it.
      EXPECT_FALSE(fs::exists(c.folder / removal_mark));
    }
  }
  // A link is not followed, whatever the folder it reaches holds.
  EXPECT_EQ(read_text(elsewhere / "Local Storage" / "leveldb"), "session");
}

TEST_F(RemoveProfile, WithoutAClosableViewTheFolderGoesAtOnce) {
  struct Case {
    const char* name;
    bool main_window;
    bool close_fails;
  };
  // The case without a main window has to come first: open_view() in the second adds "main", and
  // the loop never takes it away.
  for (const Case& c : {Case{"no main window", false, false}, Case{"close refused", true, true}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = make_folder(data_dir() / "profile_0");
    seed({profile("a", folder)});
    shell::WebviewOptions options;
    options.label = "a";
    auto view = c.main_window ? open_view("a") : shell.app->add_webview(options);
    if (c.close_fails)
      view->fail_with("the main loop has ended");

    std::string errors = stderr_of([&] { ASSERT_TRUE(service.remove_profile("a")); });

    EXPECT_EQ(errors, "");
    EXPECT_FALSE(fs::exists(folder));
    // Frees the label "a" for the next round's view.
    shell.app->remove_webview("a");
  }
}

TEST_F(RemoveProfile, OnlyAFolderInsideTheDataFolderThatNoOtherProfileUsesIsDeleted) {
  const fs::path elsewhere = make_folder(shell.temp.path() / "elsewhere");
  const fs::path own = make_folder(data_dir() / "profile_0");
  fs::create_symlink(elsewhere, data_dir() / "link");
  struct Case {
    const char* name;
    fs::path folder;
    std::vector<data::Profile> others;
    std::string reason;
  };
  const std::string outside =
      ", which is not inside the application-data folder " + data_dir().string();
  // The paths are judged by where they lead, not by how they are spelled: the link and the one
  // with ".." both begin in the data folder but end outside it. Nesting counts in both directions,
  // since deleting a folder around b's takes all of b's data and deleting one inside b's takes
  // part of it.
  const std::vector<Case> cases = {
      {"outside", elsewhere, {}, outside},
      {"out through ..", data_dir() / "profile_0" / ".." / ".." / "elsewhere", {}, outside},
      {"out through a link", data_dir() / "link", {}, outside},
      {"the data folder itself", data_dir(), {}, outside},
      {"the data folder, spelled longer", data_dir() / "profile_0" / "..", {}, outside},
      {"shared", own, {profile("b", data_dir() / "profile_0")}, ", which profile b also uses"},
      {"holds another's", own, {profile("b", own / "inner")}, ", which profile b also uses"},
      {"a file of ours", profiles_file(), {}, ", which is not a folder"},
      {"inside another's",
       own / "Local Storage",
       {profile("b", own)},
       ", which profile b also uses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<data::Profile> list = {profile("a", c.folder)};
    list.insert(list.end(), c.others.begin(), c.others.end());
    seed(list);

    std::string errors = remove_checked("a", ids_of(c.others));

    // The message shows the path as the profile has it, with any ".." or link unresolved.
    EXPECT_EQ(errors,
              std::string(kFailure) + "refusing to delete " + c.folder.string() + c.reason + "\n");
    // Both folders are made once, before the loop, so damage done by one case would also show in
    // those after it.
    EXPECT_EQ(read_text(elsewhere / "Local Storage" / "leveldb"), "session");
    EXPECT_EQ(read_text(own / "Local Storage" / "leveldb"), "session");
    EXPECT_TRUE(fs::exists(profiles_file()));
  }
}

TEST_F(RemoveProfile, SaveFailureKeepsThePlacement) {
  seed({profile("a", make_folder(data_dir() / "profile_0")), profile("b", data_dir() / "p1")});
  ASSERT_TRUE(app_state.set_placement("a", {1, 2, 3, 4, false}));
  block_profiles_file();

  auto list = service.remove_profile("a");

  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().rfind("failed to write to profiles.json: ", 0), 0u) << list.error();
  EXPECT_EQ(ids_of(in_memory()), std::vector<std::string>{"b"});
  // The placement outlasts a failed save, although the record has already left memory and the
  // folder is gone.
  EXPECT_NE(app_state.get_placement("a").value(), std::nullopt);
  EXPECT_FALSE(fs::exists(data_dir() / "profile_0"));
}

TEST_F(RemoveProfile, HoldsTheListLockThenTakesTheMapLock) {
  seed({profile("a", data_dir() / "profile_0"), profile("b", data_dir() / "profile_1")});
  auto view = open_view("a");
  ASSERT_TRUE(app_state.set_placement("a", {1, 2, 3, 4, true}));

  std::optional<state::WebviewPlacement> placement_at_close;
  // Declared outside the hook on purpose: the destructor of a future from std::async waits for its
  // thread. Inside the hook that thread would be waiting for the list lock that remove_profile
  // holds, and neither would get on.
  std::future<std::pair<std::vector<std::string>, bool>> waiter;
  // The hook runs within remove_profile, on the same thread, so its get_placement call would hang
  // if the map lock were held during the close.
  view->on_close([&] {
    // Mid-operation: the map is free, the placement not yet forgotten...
    placement_at_close = app_state.get_placement("a").value();
    // ...and a reader of the list waits for the whole operation, map step included.
    waiter = std::async(std::launch::async, [this] {
      // The list is read first because that read is what waits; the placement read after it then
      // shows the map as the finished removal left it.
      auto ids = ids_of(app_state.list_profiles().value());
      return std::pair(ids, app_state.get_placement("a").value().has_value());
    });
  });

  ASSERT_TRUE(service.remove_profile("a"));

  EXPECT_NE(placement_at_close, std::nullopt);
  // Without a close the hook never runs, and get() on an empty future is undefined.
  ASSERT_TRUE(waiter.valid());
  auto [ids_seen, placement_seen] = waiter.get();
  EXPECT_EQ(ids_seen, std::vector<std::string>{"b"});
  EXPECT_FALSE(placement_seen);
}

}  // namespace
}  // namespace corvane::services::testing
