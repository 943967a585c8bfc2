#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data/json_writer.hpp"
#include "fake_shell.hpp"
#include "files.hpp"
#include "persistence/storage.hpp"

namespace corvane::persistence {
namespace {

using corvane::testing::FakeShell;
using testing::entries;
using testing::read_bytes;
using testing::run_in_child;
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
      EXPECT_EQ(read_bytes(path), before);
      EXPECT_EQ(octal(mode_of(path)), octal(mode));
      ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    }
  }
  EXPECT_EQ(entries(shell.data_dir()),
            (std::set<std::string>{"global-tags.json", "profiles.json"}));
}

// An ordinary user who may write the folder but not the file: the rename alone would succeed.
TEST_F(FileMode, AFileTheUserMayNotWriteIsNotReplaced) {
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  ASSERT_EQ(::chmod(shell.temp.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(shell.data_dir().c_str(), kNobody, kNogroup), 0);
  const auto path = shell.data_dir() / "profiles.json";
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(1)).has_value());
  const std::string before = read_bytes(path);

  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    std::string result;
  };
  const Case cases[] = {
      {"root's, open to all readers", 0, 0644, "failed to create profiles.json: Permission denied"},
      {"root's, open to all writers", 0, 0666, "saved"},
      {"the user's own", kNobody, 0600, "saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::write_bytes(path, before);
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner == 0 ? 0 : kNogroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::string result = run_in_child([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
        return std::string("<could not become nobody>");
      auto saved = save_profiles(shell.handle, sample_profiles(2));
      return saved ? std::string("saved") : saved.error();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(read_bytes(path) == before, c.result != "saved");
    EXPECT_EQ(octal(mode_of(path)), octal(c.mode));
    EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
  }
}

}  // namespace
}  // namespace corvane::persistence
