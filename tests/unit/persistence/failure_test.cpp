/*
 * Provokes failures of loads and saves with real files, folders, a socket, process limits and a
 * failing path service, and compares the whole error text. A test puts the obstacle in the data
 * folder that the fixture has made, or in place of that folder, and then makes the call. Where an
 * earlier save left a good file, its bytes are read before and after, since a failed save must not
 * change them. Where a system call fails, the expected text ends in the system's own wording for
 * that error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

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
using testing::write_bytes;

// Turns a result into one string, so that a call that wrongly succeeds shows up as a mismatch with
// "<succeeded>". The value itself is not touched, which lets results without a value pass through
// as well.
template <class Result>
std::string error_of(const Result& result) {
  return result.has_value() ? "<succeeded>" : result.error();
}

class Failures : public ::testing::Test {
 protected:
  // Made up front because write_bytes and bind create no parent folders.
  void SetUp() override { std::filesystem::create_directories(shell.data_dir()); }
  std::filesystem::path profiles() const { return shell.data_dir() / "profiles.json"; }
  std::filesystem::path tags() const { return shell.data_dir() / "global-tags.json"; }

  FakeShell shell;
};

TEST_F(Failures, ContentsThatAreNotUtf8FailTheLoad) {
  // The byte FF occurs nowhere in UTF-8, while the JSON around it is well formed, so only the
  // encoding can be at fault.
  const std::string bytes = "[{\"id\":\"\xFF\"}]";
  write_bytes(profiles(), bytes);
  // C0 80 is an overlong form of NUL, which strict UTF-8 forbids even though its bit pattern looks
  // like a two-byte character.
  write_bytes(tags(), "[\xC0\x80]");
  EXPECT_EQ(error_of(load_profiles(shell.handle)),
            "failed to read profiles.json: contents are not valid UTF-8");
  EXPECT_EQ(error_of(load_global_tags(shell.handle)),
            "failed to read global-tags.json: contents are not valid UTF-8");
  // Not an unreadable list: nothing is set aside and the file stays as it is.
  EXPECT_EQ(read_bytes(profiles()), bytes);
  EXPECT_EQ(entries(shell.data_dir()),
            (std::set<std::string>{"global-tags.json", "profiles.json"}));
}

TEST_F(Failures, FolderInTheFilesPlace) {
  // One folder has an entry and the other is empty, so a save that could replace only an empty
  // folder would still be noticed.
  std::filesystem::create_directories(profiles() / "inside");
  std::filesystem::create_directories(tags());
  EXPECT_EQ(error_of(load_profiles(shell.handle)), "failed to read profiles.json: Is a directory");
  EXPECT_EQ(error_of(load_global_tags(shell.handle)),
            "failed to read global-tags.json: Is a directory");
  EXPECT_EQ(error_of(save_profiles(shell.handle, sample_profiles(1))),
            "failed to write to profiles.json: Is a directory");
  EXPECT_EQ(error_of(save_global_tags(shell.handle, {{"t", "n", "c"}})),
            "failed to write to global-tags.json: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(profiles() / "inside"));
  EXPECT_EQ(entries(shell.data_dir()),
            (std::set<std::string>{"global-tags.json", "profiles.json"}));
}

TEST_F(Failures, FileThatCannotBeOpened) {
  // Opening a socket fails even for root.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = profiles().string();
  // Strictly less, because the copy below takes size + 1 bytes to include the closing NUL.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Binding creates the socket's node in the file system under the name of the list. Opening that
  // node as a file then fails with ENXIO, whose text is expected below.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(error_of(load_profiles(shell.handle)),
            "failed to open profiles.json: No such device or address");
  ::close(fd);
}

TEST_F(Failures, AppDataFolderThatCannotBeMade) {
  // SetUp has already made the folder, so it has to go before a plain file can take its name.
  std::filesystem::remove_all(shell.data_dir());
  write_bytes(shell.data_dir(), "a file where the folder belongs");
  // One message serves all five calls: making the folder comes before any work on a file in it, so
  // no file name appears.
  const std::string message = "failed to create app data directory: Not a directory";
  EXPECT_EQ(error_of(get_profiles_path(shell.handle)), message);
  EXPECT_EQ(error_of(load_profiles(shell.handle)), message);
  EXPECT_EQ(error_of(save_profiles(shell.handle, {})), message);
  EXPECT_EQ(error_of(load_global_tags(shell.handle)), message);
  EXPECT_EQ(error_of(save_global_tags(shell.handle, {})), message);
}

TEST_F(Failures, PathServiceFailureIsPassedOn) {
  // The text comes back exactly as given, with no prefix about a file or folder.
  shell.app->fail_paths_with("no home folder");
  EXPECT_EQ(error_of(load_profiles(shell.handle)), "no home folder");
  EXPECT_EQ(error_of(save_global_tags(shell.handle, {})), "no home folder");
}

TEST_F(Failures, PathWithoutUtf8FormWritesNothing) {
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(2)).has_value());
  const std::string before = read_bytes(profiles());
  auto list = sample_profiles(3);
  // Linux accepts this byte in a path, but JSON text cannot carry it. It sits in the last of three
  // profiles, so output started before the whole list was converted would have two good profiles
  // to write over the old file.
  list[2].user_data_dir = std::string("/data/\xFF");
  EXPECT_EQ(error_of(save_profiles(shell.handle, list)),
            "failed to serialize profiles: path contains invalid UTF-8 characters");
  EXPECT_EQ(read_bytes(profiles()), before);
  EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
}

TEST_F(Failures, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(save_profiles(shell.handle, sample_profiles(2)).has_value());
  const std::string before = read_bytes(profiles());
  // A file size limit makes write() fail part way, as a full disk would.
  const std::string error = run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit is in bytes, and twenty profiles need far more than 100. Going past it raises
    // SIGXFSZ, which would end the process by default; with the signal ignored, write() returns
    // EFBIG instead. Both settings hold for the whole process, hence the child.
    rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return error_of(save_profiles(shell.handle, sample_profiles(20)));
  });
  EXPECT_EQ(error, "failed to write to profiles.json: File too large");
  EXPECT_EQ(read_bytes(profiles()), before);
  // The partly written temporary file must be gone too.
  EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{"profiles.json"});
}

TEST_F(Failures, FailedCreateKeepsTheOldFile) {
  ASSERT_TRUE(save_global_tags(shell.handle, {{"t", "n", "c"}}).has_value());
  const std::string before = read_bytes(tags());
  const std::string error = run_in_child([&] {
    // Every descriptor below the lowest free one is taken; allow no more.
    const int lowest_free = ::open("/dev/null", O_RDONLY);
    ::close(lowest_free);
    // The limit is one more than the highest descriptor number allowed. If the lowest free number
    // is 5, a limit of 5 permits 0 to 4, all taken, so the next open fails with EMFILE.
    rlimit limit{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // An empty list would be written as "[]", so a save that got through would change the bytes
    // compared below.
    return error_of(save_global_tags(shell.handle, {}));
  });
  EXPECT_EQ(error, "failed to create global-tags.json: Too many open files");
  EXPECT_EQ(read_bytes(tags()), before);
}

}  // namespace
}  // namespace corvane::persistence
