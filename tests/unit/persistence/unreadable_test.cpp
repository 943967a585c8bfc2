/*
 * Checks what a load does with contents that are valid UTF-8 but not a usable list: it returns an
 * empty list, leaves the file alone and keeps a copy of the bytes under a time-stamped name. The
 * tests plant the contents, load once or more, and then find the copies by name and compare their
 * bytes. Loading the same contents again must add no copy, and a later save must leave the copy in
 * place. Blank files are the exception, being empty lists with nothing to keep.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "files.hpp"
#include "persistence/storage.hpp"

namespace corvane::persistence {
namespace {

using corvane::testing::FakeShell;
using testing::entries;
using testing::read_bytes;
using testing::sample_profiles;
using testing::write_bytes;

// Both files behave alike; the cases run over each.
struct File {
  const char* name;
  // Returns bool so that one table can hold both loads, whose list types differ. A failed load and
  // a list with entries both give false.
  bool (*loads_empty)(const shell::AppHandle&);
};

const File kFiles[] = {
    {"profiles.json",
     [](const shell::AppHandle& app) {
       auto list = load_profiles(app);
       return list.has_value() && list->empty();
     }},
    {"global-tags.json",
     [](const shell::AppHandle& app) {
       auto list = load_global_tags(app);
       return list.has_value() && list->empty();
     }},
};

// Complete as a profile, so the cases built from it fail for what is around it or beside it.
const std::string kProfile = R"({"id":"a","name":"A","user_data_dir":"/a","tags":[]})";

// Each entry has to be unusable both as profiles and as tags, since it is tried in both files.
// They also have to differ from one another, because one test expects as many copies as there are
// entries. In the fourth, a single record without tags between two complete ones spoils the whole
// list. The strings with a NUL give their length, as a plain literal would end at the NUL: "[]\0
// junk" would shrink to "[]".
const std::vector<std::string> kUnparseable = {
    "\xEF\xBB\xBF[]",
    "{}",
    "[] x",
    "[" + kProfile + "," + R"({"id":"b","name":"B","user_data_dir":"/b"})" + "," + kProfile + "]",
    "[" + kProfile,
    R"([{"id":5,"name":"x","color":"#fff"}])",
    // A NUL wherever it stands, even where only the end of the text would follow.
    std::string("\0[]", 3),
    std::string("[\0]", 3),
    std::string("[]\0 junk", 8),
    std::string("[]\0", 3),
};

// <file>.unreadable-YYYYMMDDTHHMMSSZ, perhaps followed by -<n>.
bool is_kept_copy_name(const std::string& name, const std::string& file) {
  const std::string prefix = file + ".unreadable-";
  if (!name.starts_with(prefix))
    return false;
  const std::string rest = name.substr(prefix.size());
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Must come before the loop, which reads the first 16 characters by index.
  if (rest.size() < 16)
    return false;
  for (std::size_t i = 0; i < 16; ++i) {
    // Positions 0 to 7 and 9 to 14 are digits, 8 is T and 15 is Z, as in 20261217T201500Z. Only
    // the shape is checked, so a month of 99 would pass.
    const char want = i == 8 ? 'T' : i == 15 ? 'Z' : 'd';
    if (want == 'd' ? !digit(rest[i]) : rest[i] != want)
      return false;
  }
  if (rest.size() == 16)
    return true;
  // The length test is needed because all_of is true for an empty range, which would let a bare
  // "-" through.
  return rest[16] == '-' && rest.size() > 17 && std::all_of(rest.begin() + 17, rest.end(), digit);
}

// Names of the copies kept beside `file`.
std::vector<std::string> kept_copies(const std::filesystem::path& folder, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& name : entries(folder)) {
    // The prefix alone selects the names, so a copy with a malformed ending is reported as a
    // failure and still counted.
    if (name.starts_with(file + ".unreadable-")) {
      EXPECT_TRUE(is_kept_copy_name(name, file)) << name;
      names.push_back(name);
    }
  }
  return names;
}

TEST(Unreadable, ContentsReadAsEmptyListAndAreKeptOnce) {
  for (const auto& file : kFiles) {
    for (const auto& contents : kUnparseable) {
      SCOPED_TRACE(std::string(file.name) + " holding " + contents);
      FakeShell shell;
      std::filesystem::create_directories(shell.data_dir());
      const auto path = shell.data_dir() / file.name;
      write_bytes(path, contents);

      ::testing::internal::CaptureStderr();
      EXPECT_TRUE(file.loads_empty(shell.handle));
      // The second load finds the copy made by the first and must not add another, which the count
      // below confirms.
      EXPECT_TRUE(file.loads_empty(shell.handle));
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

      EXPECT_EQ(read_bytes(path), contents);  // untouched
      const auto copies = kept_copies(shell.data_dir(), file.name);
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(read_bytes(shell.data_dir() / copies[0]), contents);
    }
  }
}

TEST(Unreadable, DifferentContentsAreKeptSeparately) {
  FakeShell shell;
  std::filesystem::create_directories(shell.data_dir());
  const auto path = shell.data_dir() / "profiles.json";
  // The loads follow each other quickly, so several copies may share a time stamp down to the
  // second and need the number after it to stay apart.
  for (const auto& contents : kUnparseable) {
    write_bytes(path, contents);
    ASSERT_TRUE(kFiles[0].loads_empty(shell.handle));
  }
  // Back to contents seen before: no new copy.
  write_bytes(path, kUnparseable[0]);
  // The copy of these contents is the oldest by now, so comparing with the newest copy alone would
  // not recognise them.
  ASSERT_TRUE(kFiles[0].loads_empty(shell.handle));

  const auto copies = kept_copies(shell.data_dir(), "profiles.json");
  ASSERT_EQ(copies.size(), kUnparseable.size());
  std::set<std::string> kept;
  for (const auto& name : copies)
    kept.insert(read_bytes(shell.data_dir() / name));
  // With the count already equal, matching sets mean exactly one copy for each of the contents.
  EXPECT_EQ(kept, std::set<std::string>(kUnparseable.begin(), kUnparseable.end()));
}

TEST(Unreadable, BlankFilesReadAsEmptyWithNothingKept) {
  for (const auto& file : kFiles) {
    // Neither text holds a JSON value, so a parser alone would reject both and a copy would be
    // kept.
    for (const std::string contents : {"", " \t\r\n  \n"}) {
      FakeShell shell;
      std::filesystem::create_directories(shell.data_dir());
      write_bytes(shell.data_dir() / file.name, contents);
      EXPECT_TRUE(file.loads_empty(shell.handle));
      EXPECT_EQ(entries(shell.data_dir()), std::set<std::string>{file.name});
    }
  }
}

TEST(Unreadable, NextSaveReplacesTheFileAndTheCopyStays) {
  FakeShell shell;
  std::filesystem::create_directories(shell.data_dir());
  const auto path = shell.data_dir() / "profiles.json";
  // Valid JSON, but an object where a list is expected.
  write_bytes(path, "{\"lost\": true}");
  auto loaded = load_profiles(shell.handle);
  ASSERT_TRUE(loaded.has_value() && loaded->empty());

  const auto list = sample_profiles(2);
  ASSERT_TRUE(save_profiles(shell.handle, list).has_value());
  EXPECT_EQ(load_profiles(shell.handle).value(), list);
  const auto copies = kept_copies(shell.data_dir(), "profiles.json");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read_bytes(shell.data_dir() / copies[0]), "{\"lost\": true}");
}

TEST(Unreadable, TheCopyIsClosedToWhomTheFileWas) {
  for (const mode_t mode : {0600, 0640, 0644}) {
    FakeShell shell;
    std::filesystem::create_directories(shell.data_dir());
    const auto path = shell.data_dir() / "profiles.json";
    write_bytes(path, "{\"number\": \"+34 600 000 000\"}");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(kFiles[0].loads_empty(shell.handle));
    const auto copies = kept_copies(shell.data_dir(), "profiles.json");
    ASSERT_EQ(copies.size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat((shell.data_dir() / copies[0]).c_str(), &info), 0);
    // Equality rules out a copy that is more closed than the file as well as one that is more
    // open. The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, mode);
  }
}

}  // namespace
}  // namespace corvane::persistence
