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
  ASSERT_FALSE(std::filesystem::exists(shell.data_dir()));

  auto profiles = load_profiles(shell.handle);
  ASSERT_TRUE(profiles.has_value()) << profiles.error();
  EXPECT_TRUE(profiles->empty());
  EXPECT_TRUE(std::filesystem::is_directory(shell.data_dir()));
  auto tags = load_global_tags(shell.handle);
  ASSERT_TRUE(tags.has_value()) << tags.error();
  EXPECT_TRUE(tags->empty());
  EXPECT_TRUE(entries(shell.data_dir()).empty());

  EXPECT_EQ(get_profiles_path(shell.handle).value(), shell.data_dir() / "profiles.json");
  EXPECT_EQ(get_global_tags_path(shell.handle).value(), shell.data_dir() / "global-tags.json");
}

TEST(Storage, SaveWritesThePrettyFormAndLoadReadsItBack) {
  FakeShell shell;
  const auto profiles = sample_profiles(3);
  ASSERT_TRUE(save_profiles(shell.handle, profiles).has_value());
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
  const auto one = sample_profiles(1, "q");
  ASSERT_TRUE(save_profiles(shell.handle, one).has_value());
  EXPECT_EQ(load_profiles(shell.handle).value(), one);
}

TEST(Storage, ListsWithTrailingLineEndReadNormally) {
  FakeShell shell;
  ASSERT_TRUE(save_profiles(shell.handle, {}).has_value());
  const auto path = shell.data_dir() / "profiles.json";
  write_bytes(path, "[]\r\n");
  auto loaded = load_profiles(shell.handle);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(loaded->empty());
  EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
}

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
  EXPECT_EQ(entries(elsewhere.parent_path()), std::set<std::string>{"profiles.json"});
}

TEST(Storage, FolderRemovedWhileRunningIsMadeAgain) {
  FakeShell shell;
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(1)).has_value());
  std::filesystem::remove_all(shell.data_dir());
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(2)).has_value());
  EXPECT_EQ(load_profiles(shell.handle).value(), sample_profiles(2));
}

}  // namespace
}  // namespace corvane::persistence
