/*
 * Lets a newly started copy of the program ask the running one to present itself, over a Unix
 * socket. The running copy opens a ChannelListener, accepts connections and judges what arrives
 * with a RequestReader; the new copy calls ask_to_present, which sends one line and awaits no
 * reply. Both sides work out the same paths from the data folder and the identifier, and try the
 * runtime folder before the data folder.
 */
#include "instance_channel.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "system_failure.hpp"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Stable across builds and runs, as a restart into a new build must find the same name.
std::string folder_hash(const fs::path& app_data) {
  std::error_code ec;
  // Resolves links and relative parts, so that two spellings of one folder give one hash. A folder
  // that cannot be resolved is hashed as given.
  fs::path folder = fs::canonical(app_data, ec);
  if (ec)
    folder = app_data;
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char byte : folder.string()) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  // Sixteen hex digits and the terminating zero; the padding keeps the name's length fixed.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// $XDG_RUNTIME_DIR/<identifier>, made when `make` and missing; only a real folder of this user's
// that no one else may enter will do.
result<fs::path> runtime_folder(std::string_view identifier, bool make) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/')
    return fail("XDG_RUNTIME_DIR is not set");
  const fs::path folder = fs::path(runtime) / identifier;
  // A folder that already exists is no failure here, because the checks below judge whatever is
  // found.
  if (make && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(system_failure("cannot create", folder.string(), errno));
  struct stat info {};
  // lstat does not follow links, so a link put in the folder's place fails the directory test
  // below.
  if (::lstat(folder.c_str(), &info) != 0)
    return fail(system_failure("", folder.string(), errno));
  // The mask covers the group's and others' bits: mode 0700 passes, 0750 does not.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
    return fail(folder.string() + " is not a folder of this user's alone");
  return folder;
}

// Where the socket is, in the order the listener tries them.
std::vector<result<fs::path>> socket_paths(const fs::path& app_data, std::string_view identifier,
                                           bool make) {
  std::vector<result<fs::path>> paths;
  // A runtime folder that will not do stays in the list as an error, so callers can report the
  // reason and still try the next place.
  paths.push_back(runtime_folder(identifier, make).map([&](const fs::path& folder) {
    return folder / (folder_hash(app_data) + ".sock");
  }));
  paths.push_back(app_data / ("." + std::string(identifier) + ".sock"));
  return paths;
}

result<sockaddr_un> address_of(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path exactly as long as the field is refused too, since the terminating zero copied below
  // needs a byte.
  if (path.native().size() >= sizeof address.sun_path)
    return fail(path.string() + ": the path is too long for a socket");
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  return address;
}

// Returns a raw descriptor that the caller must take over; on each failure the socket is closed by
// its UniqueFd.
result<int> listen_at(const fs::path& path) {
  auto address = address_of(path);
  if (!address)
    return fail(address.error());
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode))
      return fail(path.string() + " is not a socket");
    // A killed copy's: the caller holds the lock, so no copy listens there now.
    if (::unlink(path.c_str()) != 0)
      return fail(system_failure("cannot remove", path.string(), errno));
  }
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket)
    return fail(system_failure("", path.string(), errno));
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
    return fail(system_failure("cannot bind", path.string(), errno));
  // Before listen(): until then a connection is refused, so none comes in under the umask's mode.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(socket.get(), 8) != 0) {
    // Saved first, as unlink may overwrite errno.
    const int error = errno;
    ::unlink(path.c_str());
    return fail(system_failure("", path.string(), error));
  }
  return socket.release();
}

result<void> send_request(const fs::path& path, std::string_view request,
                          std::chrono::milliseconds limit) {
  auto address = address_of(path);
  if (!address)
    return fail(address.error());
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket)
    return fail(system_failure("", path.string(), errno));
  // Bounds the connect as well: a copy that hangs with a full backlog cannot hang this one.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
  // Splits the limit because the microseconds field must stay below one million: 1500 ms becomes 1
  // s and 500000 µs. A limit of zero would switch the timeout off.
  timeval timeout{static_cast<time_t>(micros / 1000000),
                  static_cast<suseconds_t>(micros % 1000000)};
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0)
    return fail(system_failure("", path.string(), errno));
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
    return fail(system_failure("cannot connect to", path.string(), errno));
  std::string_view rest = request;
  while (!rest.empty()) {
    // MSG_NOSIGNAL turns a connection closed by the other side into an error here instead of a
    // SIGPIPE, which by default ends the process.
    const ssize_t sent = ::send(socket.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return fail(system_failure("cannot send to", path.string(), errno));
    // A stream socket may take only part of the data, so the loop goes on with what is left.
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

}  // namespace

ChannelListener::~ChannelListener() {
  // Closing a Unix socket leaves its file behind, so it is removed by name. A listener that holds
  // no descriptor leaves the file alone.
  if (descriptor_)
    ::unlink(path_.c_str());
}

result<ChannelListener> ChannelListener::open(const fs::path& app_data,
                                              std::string_view identifier) {
  std::string errors;
  for (auto& path : socket_paths(app_data, identifier, true)) {
    // and_then skips listen_at for a place already ruled out and carries its error along. The
    // first place that works is the only one listened at.
    auto descriptor = path.and_then(listen_at);
    if (descriptor)
      return ChannelListener(*descriptor, *path);
    errors += (errors.empty() ? "" : "; ") + descriptor.error();
  }
  return fail(errors);
}

int ChannelListener::accept() const {
  for (;;) {
    const int connection =
        ::accept4(descriptor_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0 && errno == EINTR)
      continue;
    // The socket does not block, so this also means that no connection is waiting.
    if (connection < 0)
      return -1;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id, so the other side cannot make it up. A connection
    // from another user is closed and the next one is tried.
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
        peer.uid == ::geteuid())
      return connection;
    ::close(connection);
  }
}

bool valid_startup_id(std::string_view id) {
  // Excluding spaces and control characters keeps an id from splitting the one-line request. Bytes
  // above 7F fail whether char is signed or not.
  return !id.empty() && id.size() <= startup_id_limit &&
         std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < '\x7f'; });
}

std::string present_request(std::string_view startup_id) {
  std::string request(present_word);
  // An unusable id is left out and the request still goes.
  if (valid_startup_id(startup_id))
    request.append(" ").append(startup_id);
  return request + "\n";
}

RequestReader::State RequestReader::read() {
  for (;;) {
    char buffer[request_limit];
    // Asks only for what still fits under the limit, so received_ never grows past it.
    const ssize_t count = ::read(descriptor_.get(), buffer, request_limit - received_.size());
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return State::waiting;
    // The other side closed, or reading failed, before the request could be decided.
    if (count <= 0)
      return State::ignored;
    received_.append(buffer, static_cast<std::size_t>(count));
    if (auto state = judge())
      return *state;
  }
}

// Judges the bytes gathered so far; an empty optional means that more are needed. It runs again
// from the start after each read, so it does not matter how the request was cut into pieces.
std::optional<RequestReader::State> RequestReader::judge() {
  const std::string_view received = received_;
  const std::size_t word = present_word.size();
  // Compares only as much as has arrived. Were the word "show", "sh" would keep waiting and "sx"
  // would be ignored at once.
  if (!present_word.starts_with(received.substr(0, word)))
    return State::ignored;
  if (received.size() <= word)
    return std::nullopt;
  if (received[word] == '\n')
    return State::present;
  if (received[word] != ' ')
    return State::ignored;
  const std::string_view rest = received.substr(word + 1);
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) {
    // At the limit with no line's end, the id is too long: nothing more is read to find it.
    return received.size() == request_limit ? std::optional(State::present) : std::nullopt;
  }
  // A bad id is dropped without spoiling the request, and anything after the line's end is
  // disregarded.
  if (valid_startup_id(rest.substr(0, end)))
    startup_id_ = rest.substr(0, end);
  return State::present;
}

result<void> ask_to_present(const fs::path& app_data, std::string_view identifier,
                            std::chrono::milliseconds limit, std::string_view startup_id) {
  const std::string request = present_request(startup_id);
  std::string errors;
  // Passing false means the asking copy creates no folder: if it is missing, nobody listens there.
  for (auto& path : socket_paths(app_data, identifier, false)) {
    auto sent =
        path.and_then([&](const fs::path& socket) { return send_request(socket, request, limit); });
    // One delivery is enough; errors from earlier places are dropped.
    if (sent)
      return {};
    errors += (errors.empty() ? "" : "; ") + sent.error();
  }
  return fail(errors);
}

}  // namespace shell
