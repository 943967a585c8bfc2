/*
 * Runs saves and loads against a real folder and checks both the lists that come back and the
 * bytes and names left on disk. Most expected texts come from the same serializer that the data
 * layer offers, while one test spells the bytes out. Several tests replace the file with a
 * symbolic link first, because a save has to write the target and leave the link standing. Folder
 * listings after a save show that no temporary file remains.
 */
#include "persistence/storage.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/json_writer.hpp"
#include "fake_shell.hpp"
#include "files.hpp"

namespace corvane::persistence {
namespace {

using corvane::testing::FakeShell;
using testing::entries;
using testing::read_bytes;
using testing::sample_profiles;
using testing::write_bytes;

TEST(Storage, FirstStartMakesTheFolderButNoFile) {
  FakeShell shell;
  // The loads below must make the folder themselves, so the test depends on it being absent here.
  ASSERT_FALSE(std::filesystem::exists(shell.data_dir()));

  auto profiles = load_profiles(shell.handle);
  ASSERT_TRUE(profiles.has_value()) << profiles.error();
  EXPECT_TRUE(profiles->empty());
  EXPECT_TRUE(std::filesystem::is_directory(shell.data_dir()));
  auto tags = load_global_tags(shell.handle);
  ASSERT_TRUE(tags.has_value()) << tags.error();
  EXPECT_TRUE(tags->empty());
  // Both loads have run by now: a missing file counts as an empty list and is not created.
  EXPECT_TRUE(entries(shell.data_dir()).empty());

  EXPECT_EQ(get_profiles_path(shell.handle).value(), shell.data_dir() / "profiles.json");
  EXPECT_EQ(get_global_tags_path(shell.handle).value(), shell.data_dir() / "global-tags.json");
}

TEST(Storage, SaveWritesThePrettyFormAndLoadReadsItBack) {
  FakeShell shell;
  const auto profiles = sample_profiles(3);
  ASSERT_TRUE(save_profiles(shell.handle, profiles).has_value());
  // Compared as bytes, since a load would accept other layouts of the same list.
  EXPECT_EQ(read_bytes(shell.data_dir() / "profiles.json"),
            data::serialize_profiles(profiles, data::JsonForm::pretty).value());
  EXPECT_EQ(load_profiles(shell.handle).value(), profiles);

  const std::vector<data::GlobalTag> tags = {{"t1", "Casa", "#00ff00"}, {"t2", "Trabajo", "#f00"}};
  ASSERT_TRUE(save_global_tags(shell.handle, tags).has_value());
  EXPECT_EQ(load_global_tags(shell.handle).value(), tags);

  // Nothing but the two files: no temporary file stays behind.
  EXPECT_EQ(entries(shell.data_dir()),
            (std::set<std::string>{"global-tags.json", "profiles.json"}));
}

// Long lists are written by several threads and reach the file in pieces.
TEST(Storage, LongListsReachTheFileWhole) {
  FakeShell shell;
  // All three lists go to the same file, so each save also replaces the one before it. The first
  // two counts differ by one to cover both sides of 2048.
  for (const int count : {2047, 2048, 5001}) {
    const auto profiles = sample_profiles(count);
    ASSERT_TRUE(save_profiles(shell.handle, profiles).has_value());
    // A piece that is missing, doubled or out of order changes these bytes, even where the result
    // would still parse.
    EXPECT_EQ(read_bytes(shell.data_dir() / "profiles.json"),
              data::serialize_profiles(profiles, data::JsonForm::pretty).value())
        << count;
  }
}

// The text is written out by hand here, so a change in the serializer fails this test although
// those that call it for their expected text would still pass. Two spaces of indent, no line end
// after the last bracket, and "[]" for an empty list make up the form.
TEST(Storage, ExactBytes) {
  FakeShell shell;
  ASSERT_TRUE(save_global_tags(shell.handle, {{"t1", "Casa", "#00ff00"}}).has_value());
  EXPECT_EQ(
      read_bytes(shell.data_dir() / "global-tags.json"),
      "[\n  {\n    \"id\": \"t1\",\n    \"name\": \"Casa\",\n    \"color\": \"#00ff00\"\n  }\n]");
  ASSERT_TRUE(save_profiles(shell.handle, {}).has_value());
  ASSERT_TRUE(save_global_tags(shell.handle, {}).has_value());
  EXPECT_EQ(read_bytes(shell.data_dir() / "profiles.json"), "[]");
  EXPECT_EQ(read_bytes(shell.data_dir() / "global-tags.json"), "[]");
}

TEST(Storage, SaveReplacesEverythingTheFileHeld) {
  FakeShell shell;
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(50)).has_value());
  // The prefix gives id "q0", so the profile cannot be mistaken for "p0" of the first list. The
  // new text is also much shorter, and bytes left over from the old one would spoil the load.
  const auto one = sample_profiles(1, "q");
  ASSERT_TRUE(save_profiles(shell.handle, one).has_value());
  EXPECT_EQ(load_profiles(shell.handle).value(), one);
}

TEST(Storage, ListsWithTrailingLineEndReadNormally) {
  FakeShell shell;
  // This save is here to make the data folder, which write_bytes needs.
  ASSERT_TRUE(save_profiles(shell.handle, {}).has_value());
  const auto path = shell.data_dir() / "profiles.json";
  write_bytes(path, "[]\r\n");
  auto loaded = load_profiles(shell.handle);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(loaded->empty());
  // A kept copy beside the file would mean that the line end had made it count as unreadable.
  EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
}

// Renaming a new file onto the link's own path would replace the link and leave the target stale,
// so the save has to find the target first and work there.
TEST(Storage, SaveKeepsASymbolicLinkAndReplacesItsTarget) {
  FakeShell shell;
  std::filesystem::create_directories(shell.data_dir());
  const auto elsewhere = shell.temp.path() / "synced" / "profiles.json";
  std::filesystem::create_directories(elsewhere.parent_path());
  write_bytes(elsewhere, "[]");
  const auto link = shell.data_dir() / "profiles.json";
  std::filesystem::create_symlink(elsewhere, link);

  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(2)).has_value());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(elsewhere),
            data::serialize_profiles(sample_profiles(2), data::JsonForm::pretty).value());
  // The temporary file belongs beside the target, so this is the folder to look in for leftovers.
  EXPECT_EQ(entries(elsewhere.parent_path()), std::set<std::string>{"profiles.json"});
}

// A link whose target is missing: writing in place would create the target, so a save does.
TEST(Storage, SaveThroughABrokenSymbolicLinkCreatesItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link (under the temp root) -> target
    std::string target;                                      // under the temp root
  };
  // A relative target counts from the folder of its link, not from the working directory:
  // "../synced/p.json" in com.corvane leads to synced/p.json. In the chain, "inner/p.json" counts
  // from synced, the folder of the second link, which gives synced/inner/p.json.
  const std::vector<Case> cases = {
      {"absolute",
       {{"com.corvane/profiles.json", "<root>/synced/profiles.json"}},
       "synced/profiles.json"},
      {"relative", {{"com.corvane/profiles.json", "../synced/p.json"}}, "synced/p.json"},
      {"chain",
       {{"com.corvane/profiles.json", "../synced/link"}, {"synced/link", "inner/p.json"}},
       "synced/inner/p.json"},
  };
  const auto list = sample_profiles(2);
  const std::string text = data::serialize_profiles(list, data::JsonForm::pretty).value();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    const auto root = shell.temp.path();
    std::filesystem::create_directories(shell.data_dir());
    // A save creates the missing file but not the folders on the way to a link's target, so they
    // must exist in every case.
    std::filesystem::create_directories(root / "synced" / "inner");
    for (const auto& [link, target] : c.links) {
      // The temporary root is known only once the shell exists, so the table holds a placeholder.
      // It is six characters long, and substr(6) keeps "/synced/profiles.json" to follow the real
      // root.
      std::string to = target;
      if (to.starts_with("<root>"))
        to = root.string() + to.substr(6);
      std::filesystem::create_symlink(to, root / link);
    }

    ASSERT_TRUE(save_profiles(shell.handle, list).has_value());
    for (const auto& [link, target] : c.links)
      EXPECT_TRUE(std::filesystem::is_symlink(root / link)) << link;
    EXPECT_EQ(read_bytes(root / c.target), text);
    // The load has to follow the same links to find the list.
    EXPECT_EQ(load_profiles(shell.handle).value(), list);
    EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
  }
}

TEST(Storage, SymbolicLinksThatCannotBeWrittenThroughFailAsAWriteInPlaceWould) {
  struct Case {
    const char* name;
    std::string target;  // of com.corvane/profiles.json
    std::string error;
  };
  // In the first case the target's parent does not exist, and in the second the link names itself,
  // so following it never ends. The errors are the ones that opening the path for writing would
  // give.
  const std::vector<Case> cases = {
      {"target folder missing", "../missing/profiles.json",
       "failed to create profiles.json: No such file or directory"},
      {"loop", "profiles.json",
       "failed to create profiles.json: Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    std::filesystem::create_directories(shell.data_dir());
    const auto link = shell.data_dir() / "profiles.json";
    std::filesystem::create_symlink(c.target, link);
    auto saved = save_profiles(shell.handle, sample_profiles(1));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), c.error);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), c.target);
    // The folder named "missing" must not have been made to let the save through.
    EXPECT_EQ(entries(shell.temp.path()), std::set<std::string>{"com.corvane"});
    EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
  }
}

// The folder is made on demand at each save, so having made it once in this process is not taken
// as proof that it is still there.
TEST(Storage, FolderRemovedWhileRunningIsMadeAgain) {
  FakeShell shell;
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(1)).has_value());
  std::filesystem::remove_all(shell.data_dir());
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(2)).has_value());
  EXPECT_EQ(load_profiles(shell.handle).value(), sample_profiles(2));
}

}  // namespace
}  // namespace corvane::persistence
