// The channel a second start reaches the running copy by: where its socket lives and who may
// use it, what the running copy takes from a connection, and a second start that cannot hang.

#include "instance_channel.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "scoped_env.hpp"
#include "skips.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using shell::ask_to_present;
using shell::ChannelListener;
using shell::RequestReader;
using State = RequestReader::State;
using namespace std::chrono_literals;

constexpr const char* identifier = "com.corvane";

// Looks at a link itself and not its target. The result holds the file type as well as the
// permissions, so callers mask with 07777 when they want only the latter.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

sockaddr_un address_of(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  return address;
}

// The request as the running copy reads it from a connection it has accepted.
std::optional<State> request_at(const ChannelListener& listener) {
  // Negative both when no connection is waiting and when the listener has dropped one from another
  // user; the tests see either as no request.
  const int connection = listener.accept();
  if (connection < 0)
    return std::nullopt;
  RequestReader reader(connection);
  return reader.read();
}

struct Folders {
  TempDir temp;
  fs::path data = temp.path() / "data" / identifier;
  fs::path runtime = temp.path() / "runtime";
  fs::path fallback = data / ".com.corvane.sock";
  Folders() {
    fs::create_directories(data);
    fs::create_directory(runtime);
    // Mode 0700, whatever the umask made of the new folder.
    fs::permissions(runtime, fs::perms::owner_all);
  }
};

TEST(InstanceChannel, TheSocketIsTheUsersOwnAndGoesWithTheCopy) {
  Folders folders;
  // Once with a runtime folder to use and once with the variable unset, which must lead to the
  // socket in the data folder.
  for (const bool runtime : {true, false}) {
    SCOPED_TRACE(runtime);
    ScopedEnv env("XDG_RUNTIME_DIR",
                  runtime ? std::optional(folders.runtime.string()) : std::nullopt);
    // Kept outside the block so that the path can be checked once the listener is gone.
    fs::path path;
    {
      auto listener = ChannelListener::open(folders.data, identifier);
      ASSERT_TRUE(listener) << listener.error();
      path = listener->path();
      if (runtime) {
        EXPECT_EQ(path.parent_path(), folders.runtime / identifier);
        EXPECT_EQ(mode_of(path.parent_path()) & 07777, 0700u);
        EXPECT_EQ(path.filename().string().size(), 16u + 5u) << path;
      } else {
        EXPECT_EQ(path, folders.fallback);
      }
      EXPECT_TRUE(S_ISSOCK(mode_of(path)));
      EXPECT_EQ(mode_of(path) & 07777, 0600u);
      // Programs that the running copy starts with exec must not inherit the listening socket.
      EXPECT_NE(::fcntl(listener->descriptor(), F_GETFD) & FD_CLOEXEC, 0);

      // Succeeds although nobody has accepted yet: the system queues the connection and its bytes.
      // That is what lets one thread play both sides, here and in the tests below.
      ASSERT_TRUE(ask_to_present(folders.data, identifier, 2s));
      EXPECT_EQ(request_at(*listener), State::present);
    }
    // Asks about the entry itself, so even a dangling link left at the path would count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(ask_to_present(folders.data, identifier, 2s));
  }
}

TEST(InstanceChannel, EachDataFolderHasItsOwnSocket) {
  Folders folders;
  ScopedEnv env("XDG_RUNTIME_DIR", folders.runtime.string());
  // Its last part is the same as the first folder's, so the socket's name has to depend on more
  // than that.
  const fs::path other = folders.temp.path() / "other" / identifier;
  fs::create_directories(other);
  auto first = ChannelListener::open(folders.data, identifier);
  auto second = ChannelListener::open(other, identifier);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  ASSERT_TRUE(ask_to_present(other, identifier, 2s));
  // Also shows that accept returns at once when nobody has connected.
  EXPECT_EQ(request_at(*first), std::nullopt);
  EXPECT_EQ(request_at(*second), State::present);
  // The same folder by another name is the same copy's.
  fs::create_directory_symlink(folders.data, folders.temp.path() / "link");
  ASSERT_TRUE(ask_to_present(folders.temp.path() / "link", identifier, 2s));
  EXPECT_EQ(request_at(*first), State::present);
}

TEST(InstanceChannel, ARuntimeFolderNotTheUsersAloneIsPassedOverForTheDataFolder) {
  Folders folders;
  const fs::path real = folders.temp.path() / "elsewhere";
  fs::create_directory(real);
  fs::permissions(real, fs::perms::owner_all);
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> make;
  };
  // Each case puts something unfit where the channel would have its own folder inside the runtime
  // folder. The second gives mode 0711: letting others merely pass through is already too much.
  const std::vector<Case> cases = {
      {"a symbolic link", [&](const fs::path& f) { fs::create_directory_symlink(real, f); }},
      {"open to others",
       [](const fs::path& f) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
       }},
      {"a file", [](const fs::path& f) { std::ofstream(f) << "x"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path runtime = folders.temp.path() / c.what;
    fs::create_directory(runtime);
    c.make(runtime / identifier);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.string());
    auto listener = ChannelListener::open(folders.data, identifier);
    ASSERT_TRUE(listener) << listener.error();
    EXPECT_EQ(listener->path(), folders.fallback);
    // Nothing may have been created through the link.
    EXPECT_TRUE(fs::is_empty(real));
    // The second start gets no hint from the listener; it has to pass over the same folder and
    // arrive at the same fallback by itself.
    ASSERT_TRUE(ask_to_present(folders.data, identifier, 2s));
    EXPECT_EQ(request_at(*listener), State::present);
  }
  // A relative path is passed over as well, as it would mean another place for each working
  // directory.
  ScopedEnv relative("XDG_RUNTIME_DIR", "runtime");
  auto listener = ChannelListener::open(folders.data, identifier);
  ASSERT_TRUE(listener) << listener.error();
  EXPECT_EQ(listener->path(), folders.fallback);
}

TEST(InstanceChannel, AKilledCopysSocketIsReplacedButNothingElseIs) {
  Folders folders;
  ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  // What a killed copy leaves: the socket's file, with nothing listening.
  const sockaddr_un address = address_of(folders.fallback);
  // Bind creates the file, and closing the socket does not remove it. As listen was never called,
  // connecting to it is refused.
  const int killed = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(killed, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(killed);
  ASSERT_TRUE(S_ISSOCK(mode_of(folders.fallback)));
  EXPECT_FALSE(ask_to_present(folders.data, identifier, 2s));
  {
    auto listener = ChannelListener::open(folders.data, identifier);
    ASSERT_TRUE(listener) << listener.error();
    ASSERT_TRUE(ask_to_present(folders.data, identifier, 2s));
    EXPECT_EQ(request_at(*listener), State::present);
  }

  // The listener above removed its socket when it went, so this makes a new, ordinary file in its
  // place, which must be reported and left alone.
  std::ofstream(folders.fallback) << "not ours";
  auto refused = ChannelListener::open(folders.data, identifier);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find(folders.fallback.string() + " is not a socket"), std::string::npos)
      << refused.error();
  EXPECT_TRUE(fs::is_regular_file(folders.fallback));
}

// A connected pair whose reading end is non-blocking, as the listener's connections are.
struct Pair {
  int reading = -1;
  int writing = -1;
  Pair() {
    int ends[2];
    // The flag makes both ends non-blocking. Only the reading end needs it: a reader with nothing
    // to read must answer "waiting" and not stall.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    reading = ends[0];
    writing = ends[1];
  }
  void send(std::string_view text) const {
    // The whole text has to fit the socket's buffer in one write, since nobody reads meanwhile.
    ASSERT_EQ(::write(writing, text.data(), text.size()), ssize_t(text.size()));
  }
  void close_writing() {
    ::close(writing);
    // Keeps the destructor from closing the same number again, which might by then belong to
    // another file.
    writing = -1;
  }
  // Closes the writing end only; the tests hand the reading end to a RequestReader.
  ~Pair() {
    if (writing >= 0)
      ::close(writing);
  }
};

TEST(InstanceChannel, OnlyTheOneRequestIsTaken) {
  const std::string longest(shell::startup_id_limit, 'i');
  struct Case {
    std::string sent;
    bool closed;
    State expected;
    std::string id = {};
  };
  // An unfinished line is "waiting" while the sender may still add to it and "ignored" once the
  // sender has closed. A wrong first word is ignored outright, but a bad id costs only the id. An
  // id of the full length without its line end is still undecided, while two characters more can't
  // become valid and settle it. Texts with a zero byte give their length, 12 and 8, because a
  // plain literal would end at the zero.
  const std::vector<Case> cases = {
      {"present\n", false, State::present},
      {"present\n", true, State::present},
      {"present\nand more", true, State::present},  // what follows the line is not the request's
      {"present launcher-42_TIME1234\n", false, State::present, "launcher-42_TIME1234"},
      {"present " + longest + "\n", false, State::present, longest},
      {"present a\nb c\n", false, State::present, "a"},
      // An id that breaks the rules is dropped; the request stands.
      {"present \n", false, State::present},
      {"present " + longest + "i\n", false, State::present},
      {"present a b\n", false, State::present},
      {"present a\tb\n", false, State::present},
      {"present a\rb\n", false, State::present},
      {"present a\x7f\n", false, State::present},
      {std::string("present a\0b\n", 12), false, State::present},
      {"present caf\xc3\xa9\n", false, State::present},
      // Too long is known at the limit, without the line's end.
      {"present " + longest + "ii", false, State::present},
      {"present " + std::string(50000, 'i'), true, State::present},
      {"present", false, State::waiting},
      {"present", true, State::ignored},
      {"present id", false, State::waiting},
      {"present id", true, State::ignored},
      {"present " + longest, true, State::ignored},
      {"", true, State::ignored},
      {"", false, State::waiting},
      {"hello\n", false, State::ignored},
      {"PRESENT\n", false, State::ignored},
      {"presents\n", false, State::ignored},
      {"present\tid\n", false, State::ignored},
      {"present\r\n", false, State::ignored},
      {std::string("pres\0nt\n", 8), false, State::ignored},
  };
  for (const auto& c : cases) {
    // Printed with escapes so that control and zero bytes can be read in a failure, and cut
    // because one case is 50,000 characters long.
    SCOPED_TRACE(::testing::PrintToString(c.sent.substr(0, 300)) + (c.closed ? " closed" : ""));
    Pair pair;
    pair.send(c.sent);
    // Closing after the write loses nothing: the reader gets the bytes first and the end after
    // them.
    if (c.closed)
      pair.close_writing();
    RequestReader reader(pair.reading);
    EXPECT_EQ(reader.read(), c.expected);
    EXPECT_EQ(reader.startup_id(), c.id);
  }

  // What comes in pieces is put together, up to the request's end.
  Pair pair;
  RequestReader reader(pair.reading);
  // The read comes before each piece, so the reader is asked while it has nothing, then part of
  // the word, the word alone, the word and space, and a growing id. It must keep what it has from
  // call to call, and only the last piece brings the line's end.
  for (std::string_view piece : {"pr", "es", "ent", " ", "launcher", "-7", "\nand more"}) {
    EXPECT_EQ(reader.read(), State::waiting);
    pair.send(piece);
  }
  EXPECT_EQ(reader.read(), State::present);
  EXPECT_EQ(reader.startup_id(), "launcher-7");
}

// Root passes the socket file's mode, as another user would where the file let it: the check
// of the peer's user is what stops it then.
TEST(InstanceChannel, AConnectionFromAnotherUserIsDropped) {
  CORVANE_SKIP_WITHOUT_SECOND_USER();
  Folders folders;
  ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  auto listener = ChannelListener::open(folders.data, identifier);
  ASSERT_TRUE(listener) << listener.error();
  // Connecting needs the right to pass through every folder on the way, so each one from the data
  // folder up to the temporary folder gets it. Otherwise the child would fail before the check of
  // its user is reached.
  for (fs::path folder = folders.data; folder != folders.temp.path().parent_path();
       folder = folder.parent_path())
    fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(folders.fallback, fs::perms::all);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after giving up the root user the process may no longer change
    // it. Exit code 2 stands for a failed switch, 1 for a failed request, 0 for a request sent.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(2);
    ::_exit(ask_to_present(folders.data, identifier, 2s) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not connect";
  // The child did connect and send, so what is missing here was turned away by accept.
  EXPECT_EQ(request_at(*listener), std::nullopt);

  // The refused connection must not stop the listener from serving its own user.
  ASSERT_TRUE(ask_to_present(folders.data, identifier, 2s));
  EXPECT_EQ(request_at(*listener), State::present);
}

// A copy that has stopped serving its socket (its backlog full): the second start gives up
// within its limit instead of waiting on it.
TEST(InstanceChannel, ASecondStartDoesNotWaitOnACopyThatHangs) {
  Folders folders;
  ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  auto listener = ChannelListener::open(folders.data, identifier);
  ASSERT_TRUE(listener) << listener.error();
  const sockaddr_un address = address_of(folders.fallback);
  std::vector<int> waiting;
  for (;;) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Nobody accepts, so these connections fill the queue. Being non-blocking, the first one that
    // no longer fits fails at once and ends the loop; the bound of 1000 keeps a queue that never
    // fills from running on.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(s);
      break;
    }
    waiting.push_back(s);
    ASSERT_LT(waiting.size(), 1000u);
  }
  // Without a limit of its own this would wait for room in the queue.
  auto sent = ask_to_present(folders.data, identifier, 200ms);
  EXPECT_FALSE(sent);
  for (int s : waiting)
    ::close(s);
}

// However much a sender writes, no more than the longest request is read from it.
TEST(InstanceChannel, NothingPastTheLongestRequestIsRead) {
  // The first start makes an id that is merely too long; the second has a forbidden space early
  // on, and reading must stop at the same point there too.
  for (const std::string first : {"present ", "present a b"}) {
    SCOPED_TRACE(first);
    Pair pair;
    const std::string sent = first + std::string(shell::request_limit, 'i') + "\n";
    pair.send(sent);
    RequestReader reader(pair.reading);
    EXPECT_EQ(reader.read(), State::present);
    EXPECT_EQ(reader.startup_id(), "");
    char rest[1000];
    // What is left is all that was sent less the limit: with "present " that is its 8 characters
    // and the line's end, 9 bytes, and with "present a b" it is 12.
    EXPECT_EQ(::read(pair.reading, rest, sizeof rest), ssize_t(sent.size() - shell::request_limit));
  }
}

// A second start sends its launcher's id only where the running copy would take it.
TEST(InstanceChannel, TheSecondStartSendsAValidIdWithTheRequest) {
  Folders folders;
  ScopedEnv env("XDG_RUNTIME_DIR", folders.runtime.string());
  auto listener = ChannelListener::open(folders.data, identifier);
  ASSERT_TRUE(listener) << listener.error();
  // "~" is the last printable ASCII character and "!" the first after the space, so the accepted
  // cases touch both ends of the range as well as the greatest length.
  const std::string longest(shell::startup_id_limit, '~');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"launcher-42_TIME1234", "launcher-42_TIME1234"},
      {"!" + longest.substr(1), "!" + longest.substr(1)},
      {longest + "~", ""},
      {"a b", ""},
      {"a\nb", ""},
  };
  for (const auto& [id, taken] : cases) {
    SCOPED_TRACE(id);
    // An id that would be refused is left out before sending, and the request goes without it.
    EXPECT_EQ(shell::present_request(id), taken.empty() ? "present\n" : "present " + taken + "\n");
    ASSERT_TRUE(ask_to_present(folders.data, identifier, 2s, id));
    const int connection = listener->accept();
    ASSERT_GE(connection, 0);
    RequestReader reader(connection);
    EXPECT_EQ(reader.read(), State::present);
    EXPECT_EQ(reader.startup_id(), taken);
  }
}

}  // namespace
}  // namespace corvane::testing
