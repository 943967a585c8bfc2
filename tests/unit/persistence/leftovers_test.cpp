#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "fake_shell.hpp"
#include "files.hpp"
#include "persistence/storage.hpp"

namespace corvane::persistence {
namespace {

using corvane::testing::FakeShell;
using testing::entries;
using testing::sample_profiles;
using testing::write_bytes;

class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(shell.data_dir());
    ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(2)).has_value());
    ASSERT_TRUE(save_global_tags(shell.handle, {{"t", "n", "#000000"}}).has_value());
  }
  void load_both() {
    ASSERT_TRUE(load_profiles(shell.handle).has_value());
    ASSERT_TRUE(load_global_tags(shell.handle).has_value());
  }
  FakeShell shell;
};

// The temporary files of saves killed part way, and everything beside them that only
// looks alike.
TEST_F(Leftovers, TheNextLoadRemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
  const std::set<std::string> ours = {
      ".profiles.json.0123456789abcdef.tmp",
      ".global-tags.json.fedcba9876543210.tmp",
      // of copies of unreadable contents, set aside beside the file
      ".profiles.json.unreadable-20261217T201500Z.00000000000000ff.tmp",
      ".global-tags.json.unreadable-20261217T201500Z-12.a0a0a0a0a0a0a0a0.tmp",
  };
  const std::set<std::string> others = {
      ".profiles.json.0123456789abcde.tmp",    // 15 digits
      ".profiles.json.0123456789abcdef0.tmp",  // 17 digits
      ".profiles.json.0123456789ABCDEF.tmp",   // upper case
      ".profiles.json.0123456789abcdeg.tmp",   // not hexadecimal
      "profiles.json.0123456789abcdef.tmp",    // no leading dot
      ".profiles.json.0123456789abcdef.tmp~",  // an editor's backup
      ".profiles.json.0123456789abcdef.tmpx",
      ".profiles.jsonx.0123456789abcdef.tmp",  // another file's
      ".notes.json.0123456789abcdef.tmp",
      ".profiles.json.unreadable-.0123456789abcdef.tmp",
      ".profiles.json.unreadable-20261217T2015Z.0123456789abcdef.tmp",
      ".profiles.json.unreadable-20261217T201500Z-.0123456789abcdef.tmp",
      "profiles.json.unreadable-20261217T201500Z",  // a kept copy
  };
  for (const auto& name : ours)
    write_bytes(shell.data_dir() / name, "[\n  {");
  for (const auto& name : others)
    write_bytes(shell.data_dir() / name, "[\n  {");
  // Names of ours that are not files.
  const std::string folder = ".profiles.json.1111111111111111.tmp";
  const std::string link = ".profiles.json.2222222222222222.tmp";
  std::filesystem::create_directory(shell.data_dir() / folder);
  write_bytes(shell.temp.path() / "elsewhere", "x");
  std::filesystem::create_symlink(shell.temp.path() / "elsewhere", shell.data_dir() / link);

  load_both();

  std::set<std::string> expected = others;
  expected.insert({"profiles.json", "global-tags.json", folder, link});
  EXPECT_EQ(entries(shell.data_dir()), expected);
  EXPECT_TRUE(std::filesystem::exists(shell.temp.path() / "elsewhere"));
  EXPECT_EQ(load_profiles(shell.handle).value(), sample_profiles(2));
}

// A save that is running, here or in another process, holds a lock on its temporary file.
TEST_F(Leftovers, ATemporaryFileOfASaveStillRunningIsKept) {
  const auto path = shell.data_dir() / ".profiles.json.0123456789abcdef.tmp";
  write_bytes(path, "[\n  {");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  load_both();
  EXPECT_TRUE(std::filesystem::exists(path));
  ::close(fd);
  load_both();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Where the file is a link, its temporary files are beside the file it points to.
TEST_F(Leftovers, BesideTheTargetOfALink) {
  const auto elsewhere = shell.temp.path() / "synced";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::rename(shell.data_dir() / "profiles.json", elsewhere / "p.json");
  std::filesystem::create_symlink(elsewhere / "p.json", shell.data_dir() / "profiles.json");
  write_bytes(elsewhere / ".p.json.0123456789abcdef.tmp", "[");
  write_bytes(elsewhere / ".profiles.json.0123456789abcdef.tmp", "[");
  load_both();
  EXPECT_EQ(entries(elsewhere),
            (std::set<std::string>{"p.json", ".profiles.json.0123456789abcdef.tmp"}));
}

}  // namespace
}  // namespace corvane::persistence
