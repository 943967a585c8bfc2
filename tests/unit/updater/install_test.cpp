#include "install.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "minisign_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using corvane::testing::read_text;
using corvane::testing::TempDir;
using corvane::testing::write_text;
using shell::updater::install_executable;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::perms mode_of(const fs::path& file) {
  return fs::status(file).permissions();
}

TEST(InstallExecutable, ReplacesTheFileWholeAndKeepsItsMode) {
  TempDir dir;
  auto program = dir.path() / "corvane";
  write_text(program, "old program");
  write_text(dir.path() / "beside", "untouched");
  fs::permissions(program, fs::perms(0751));
  struct stat before {};
  ASSERT_EQ(::stat(program.c_str(), &before), 0);

  const std::string package(300000, '\x7f');
  ASSERT_TRUE(install_executable(program, package));
  EXPECT_EQ(read_text(program), package);
  EXPECT_EQ(mode_of(program), fs::perms(0751));
  // A new file took the name: whoever still runs the old one keeps it whole.
  struct stat after {};
  ASSERT_EQ(::stat(program.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"beside", "corvane"}));
  EXPECT_EQ(read_text(dir.path() / "beside"), "untouched");
}

TEST(InstallExecutable, ChangesNothingWhenTheTargetIsNoFile) {
  TempDir dir;
  auto folder = dir.path() / "corvane";
  fs::create_directory(folder);
  auto refused = install_executable(folder, "new");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "cannot install over " + folder.string() + ": not a regular file");
  auto missing = install_executable(dir.path() / "gone", "new");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot install over " + (dir.path() / "gone").string() +
                                 ": No such file or directory");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"corvane"});
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(InstallExecutable, LeavesTheOldFileAndNoHalfWrittenOneWhenWritingFails) {
  TempDir dir;
  auto program = dir.path() / "corvane";
  write_text(program, "old program");
  fs::permissions(program, fs::perms(0755));

  // Files may grow to 4 KiB only: the write fails half-way (even for root).
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto failed = install_executable(program, std::string(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("cannot write"), std::string::npos) << failed.error();
  EXPECT_EQ(read_text(program), "old program");
  EXPECT_EQ(mode_of(program), fs::perms(0755));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"corvane"});
}

}  // namespace
