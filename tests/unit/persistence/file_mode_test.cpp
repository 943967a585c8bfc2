#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/json_writer.hpp"
#include "fake_shell.hpp"
#include "files.hpp"
#include "persistence/storage.hpp"
#include "skips.hpp"

namespace corvane::persistence {
namespace {

using corvane::testing::FakeShell;
using corvane::testing::ordinary_user;
using corvane::testing::run_as_ordinary_user;
using testing::entries;
using testing::read_bytes;
using testing::sample_profiles;

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return static_cast<mode_t>(-1);
  return info.st_mode & 07777;
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// Both files are saved the same way; the cases run over each.
struct File {
  const char* name;
  std::function<shell::result<void>(const shell::AppHandle&, int)> save;
};

const File kFiles[] = {
    {"profiles.json", [](const shell::AppHandle& app,
                         int count) { return save_profiles(app, sample_profiles(count)); }},
    {"global-tags.json",
     [](const shell::AppHandle& app, int count) {
       std::vector<data::GlobalTag> tags;
       for (int i = 0; i < count; ++i)
         tags.push_back({"t" + std::to_string(i), "Tag " + std::to_string(i), "#00ff00"});
       return save_global_tags(app, tags);
     }},
};

class FileMode : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(shell.data_dir()); }
  FakeShell shell;
};

// profiles.json holds phone numbers: a user who closed it to others keeps it closed.
TEST_F(FileMode, SavesKeepTheFilesMode) {
  for (const auto& file : kFiles) {
    for (const mode_t mode : {0600, 0640, 0644, 0660, 0604}) {
      SCOPED_TRACE(std::string(file.name) + " " + octal(mode));
      const auto path = shell.data_dir() / file.name;
      ASSERT_TRUE(file.save(shell.handle, 1).has_value());
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      for (int count : {2, 0}) {
        auto saved = file.save(shell.handle, count);
        ASSERT_TRUE(saved.has_value()) << saved.error();
        EXPECT_EQ(octal(mode_of(path)), octal(mode));
      }
    }
  }
}

TEST_F(FileMode, ANewFileGetsTheDefaultMode) {
  for (const mode_t mask : {022, 077, 002}) {
    SCOPED_TRACE("umask " + octal(mask));
    std::filesystem::remove(shell.data_dir() / "profiles.json");
    const mode_t before = ::umask(mask);
    auto saved = save_profiles(shell.handle, sample_profiles(1));
    ::umask(before);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(octal(mode_of(shell.data_dir() / "profiles.json")), octal(0666 & ~mask));
  }
}

// A file that no one may write was made read-only on purpose; the save fails as opening it
// for writing would for anyone but root, and root is held to it as well.
TEST_F(FileMode, AReadOnlyFileIsNotReplaced) {
  for (const auto& file : kFiles) {
    for (const mode_t mode : {0444, 0400, 0000}) {
      SCOPED_TRACE(std::string(file.name) + " " + octal(mode));
      const auto path = shell.data_dir() / file.name;
      ASSERT_TRUE(file.save(shell.handle, 1).has_value());
      const std::string before = read_bytes(path);
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);

      auto saved = file.save(shell.handle, 3);
      ASSERT_FALSE(saved.has_value());
      EXPECT_EQ(saved.error(),
                "failed to create " + std::string(file.name) + ": Permission denied");
      EXPECT_EQ(octal(mode_of(path)), octal(mode));
      // Read once readable again: only root may read a file of mode 0000.
      ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
      EXPECT_EQ(read_bytes(path), before);
    }
  }
  EXPECT_EQ(entries(shell.data_dir()),
            (std::set<std::string>{"global-tags.json", "profiles.json"}));
}

// A save by an ordinary user, who may write the folder but not always the file: the rename
// alone would succeed, so the file's own write access decides.
struct Owned {
  const char* name;
  bool by_root;  // else by the user who saves
  mode_t mode;
  std::string result;
};

// Saved by an ordinary user (nobody when the test runs as root), who owns the folder.
void check_saves_by_a_user(FakeShell& shell, const std::vector<Owned>& cases) {
  const auto [user, group] = ordinary_user();
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(shell.temp.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(shell.data_dir().c_str(), user, group), 0);
  }
  const auto path = shell.data_dir() / "profiles.json";
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(1)).has_value());
  const std::string before = read_bytes(path);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    testing::write_bytes(path, before);
    ASSERT_EQ(::chown(path.c_str(), c.by_root ? 0 : user, c.by_root ? 0 : group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::string result = run_as_ordinary_user([&] {
      auto saved = save_profiles(shell.handle, sample_profiles(2));
      return saved ? std::string("saved") : saved.error();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(octal(mode_of(path)), octal(c.mode));
    EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(read_bytes(path) == before, c.result != "saved");
  }
}

const std::string kRefused = "failed to create profiles.json: Permission denied";

TEST_F(FileMode, AFileTheUserMayNotWriteIsNotReplaced) {
  check_saves_by_a_user(shell,
                        {
                            {"the user's own", false, 0600, "saved"},
                            // Others' write bits do not let its owner write it.
                            {"the user's own, closed to the user alone", false, 0466, kRefused},
                        });
}

TEST_F(FileMode, AFileOfAnotherOwnerIsNotReplacedUnlessItsModeLetsTheUserWrite) {
  CORVANE_SKIP_WITHOUT_SECOND_USER();
  check_saves_by_a_user(shell, {
                                   {"root's, open to all readers", true, 0644, kRefused},
                                   {"root's, open to all writers", true, 0666, "saved"},
                               });
}

}  // namespace
}  // namespace corvane::persistence
