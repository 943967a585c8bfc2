#include "install.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "minisign_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using corvane::testing::read_text;
using corvane::testing::TempDir;
using corvane::testing::write_text;
using shell::updater::check_installable;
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

TEST(InstallExecutable, RemovesTheFilesOfKilledInstallsOnly) {
  TempDir dir;
  auto program = dir.path() / "corvane";
  write_text(program, "old program");
  fs::permissions(program, fs::perms(0755));
  // Left by installs that were killed while they wrote.
  write_text(dir.path() / ".corvane.update-Kq3v9Z", "the start of a program");
  write_text(dir.path() / ".corvane.update-000000", "");
  // Another install of the same file, still writing (a second copy of the program on another
  // data folder): it holds its file locked.
  auto running = dir.path() / ".corvane.update-aB12cD";
  write_text(running, "being written");
  int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Not an install's: other names, or not a plain file.
  const std::vector<std::string> others = {".corvane.update-abc", ".corvane.update-Kq3v9Z7",
                                           ".corvane.update-Kq3v.Z", ".other.update-Kq3v9Z",
                                           "corvane.update-Kq3v9Z"};
  for (const auto& name : others)
    write_text(dir.path() / name, "kept");
  fs::create_directory(dir.path() / ".corvane.update-folder");
  fs::create_symlink(dir.path() / ".corvane.update-Kq3v9Z7", dir.path() / ".corvane.update-linked");

  ASSERT_TRUE(install_executable(program, "new program"));
  ::close(held);
  EXPECT_EQ(read_text(program), "new program");
  std::vector<std::string> kept = others;
  kept.insert(kept.end(), {"corvane", ".corvane.update-aB12cD", ".corvane.update-folder",
                           ".corvane.update-linked"});
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(dir.path()), kept);
  EXPECT_EQ(read_text(running), "being written");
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

// Runs `step` where the program's folder may be read and not written (a program installed
// system-wide) and ends with its answer on standard error. Root writes anywhere, so it runs the
// step as another user; an ordinary user runs it as itself, the folder's write bits taken away
// by the caller.
template <typename Step>
void as_a_user_who_may_not_write(const Step& step) {
  if (!corvane::testing::become_ordinary_user())
    std::_Exit(2);
  shell::result<void> done = step();
  std::fprintf(stderr, "%s\n", done ? "done" : done.error().c_str());
  std::_Exit(done ? 0 : 1);
}

TEST(CheckInstallable, AnswersWhatTheInstallWouldMeetAndLeavesNothing) {
  TempDir dir;
  auto folder = dir.path() / "bin";
  fs::create_directory(folder);
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(folder, fs::perms(0755));
  auto program = folder / "corvane";
  write_text(program, "old program");
  fs::permissions(program, fs::perms(0755));

  EXPECT_TRUE(check_installable(program));
  // The check before the download refuses with the line the install itself would end with.
  const std::string refused =
      "^cannot write the update into " + folder.string() + ": Permission denied\n$";
  if (::geteuid() != 0)
    fs::permissions(folder, fs::perms(0555));
  EXPECT_EXIT(as_a_user_who_may_not_write([&] { return check_installable(program); }),
              ::testing::ExitedWithCode(1), refused);
  EXPECT_EXIT(
      as_a_user_who_may_not_write([&] { return install_executable(program, "new program"); }),
      ::testing::ExitedWithCode(1), refused);
  fs::permissions(folder, fs::perms(0755));
  auto missing = check_installable(folder / "gone");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "cannot install over " + (folder / "gone").string() + ": No such file or directory");
  auto no_file = check_installable(folder);
  ASSERT_FALSE(no_file);
  EXPECT_EQ(no_file.error(), "cannot install over " + folder.string() + ": not a regular file");

  EXPECT_EQ(names_in(folder), std::vector<std::string>{"corvane"});
  EXPECT_EQ(read_text(program), "old program");
}

}  // namespace
