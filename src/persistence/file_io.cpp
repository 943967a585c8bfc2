#include "persistence/file_io.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::persistence {

namespace {

tl::unexpected<FileError> failed(FileError::Step step, int error) {
  return tl::unexpected(FileError{step, std::error_code(error, std::system_category())});
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  // Closes now and reports the result: for a written file, close can be the first to
  // report a failed write.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A name no other writer uses: the exclusive create below settles any clash.
std::string temporary_name(const std::filesystem::path& path, std::uint64_t attempt) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::uint64_t tag =
      static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^
      std::hash<std::thread::id>{}(std::this_thread::get_id()) ^ (attempt * 0x9E3779B97F4A7C15ULL);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(1, '.');
  name += path.filename().native();
  name += '.';
  for (int i = 0; i < 16; ++i, tag >>= 4)
    name += kHex[tag & 0xF];
  return name + ".tmp";
}

// Makes the new directory entry itself durable; the file is whole whether or not this
// succeeds, so a failure here is not reported.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)::fsync(fd);
  ::close(fd);
}

// Writes every piece in order, with as few calls as the kernel allows; the error, or 0.
int write_all(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (const auto piece : pieces) {
    if (!piece.empty())
      left.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  std::size_t first = 0;
  while (first < left.size()) {
    const auto count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, left.data() + first, count);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    // Drop what was written: whole pieces, then the front of a partly written one.
    while (n > 0 && first < left.size()) {
      const auto taken = std::min(static_cast<std::size_t>(n), left[first].iov_len);
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + taken;
      left[first].iov_len -= taken;
      n -= static_cast<ssize_t>(taken);
      if (left[first].iov_len == 0)
        ++first;
    }
  }
  return 0;
}

// Why writing `file` in place would be refused, or 0. A rename over it needs only the
// folder's write access, so the file's own is checked here: as open() would for this process's
// effective ids (the access rules, a read-only file system). Root passes those rules, yet a
// file that no one may write was made read-only on purpose, and is refused to root as well.
int write_refused(const std::filesystem::path& file, const struct stat& info) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return EACCES;
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
    return errno;
  return 0;
}

bool is_hex_tail(std::string_view text) {
  // "<16 lower-case hexadecimal digits>.tmp", as temporary_name makes it.
  if (text.size() != 20 || !text.ends_with(".tmp"))
    return false;
  return std::all_of(text.begin(), text.begin() + 16,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The temporary names of a save of `file` (".<file>.<hex>.tmp") and of a copy set aside
// beside it (".<file>.unreadable-<YYYYMMDDTHHMMSSZ>[-<n>].<hex>.tmp").
bool is_leftover_name(std::string_view entry, std::string_view file) {
  if (!entry.starts_with('.') || entry.substr(1, file.size()) != file)
    return false;
  // ".<hex>.tmp", or ".<middle>.<hex>.tmp"
  const std::string_view rest = entry.substr(1 + file.size());
  if (rest.size() < 21 || rest[0] != '.' || rest[rest.size() - 21] != '.' ||
      !is_hex_tail(rest.substr(rest.size() - 20)))
    return false;
  if (rest.size() == 21)
    return true;
  std::string_view middle = rest.substr(1, rest.size() - 22);
  constexpr std::string_view kAside = "unreadable-";
  if (!middle.starts_with(kAside))
    return false;
  middle.remove_prefix(kAside.size());
  if (middle.size() < 16 || !all_digits(middle.substr(0, 8)) || middle[8] != 'T' ||
      !all_digits(middle.substr(9, 6)) || middle[15] != 'Z')
    return false;
  middle.remove_prefix(16);
  return middle.empty() || (middle.starts_with('-') && all_digits(middle.substr(1)));
}

// Removes a temporary file whose save is no longer running: no writer holds its lock, in this
// process or any other. Only a plain file goes; a link or folder of the same name stays.
void remove_if_abandoned(const std::filesystem::path& path) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0)
    return;
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
    return;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    return;
  // Still the file that was checked, not one made since under the same name.
  struct stat named {};
  if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    ::unlink(path.c_str());
}

}  // namespace

file_result<LinkTarget> resolve_links(const std::filesystem::path& path) {
  LinkTarget target{path, false, {}};
  // As many links as the kernel follows before it gives up with ELOOP.
  for (int links = 0;; ++links) {
    if (::lstat(target.path.c_str(), &target.info) != 0) {
      if (errno == ENOENT)
        return target;
      return failed(FileError::Step::create, errno);
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      return target;
    }
    if (links == 40)
      return failed(FileError::Step::create, ELOOP);
    std::error_code ec;
    std::filesystem::path next = std::filesystem::read_symlink(target.path, ec);
    if (ec)
      return failed(FileError::Step::create, ec.value());
    target.path = next.is_absolute() ? std::move(next) : target.path.parent_path() / next;
  }
}

file_result<std::string> read_file(const std::filesystem::path& path) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    return failed(FileError::Step::open, errno);
  std::string contents;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    contents.resize(static_cast<std::size_t>(info.st_size));
  }
  std::size_t used = 0;
  for (;;) {
    if (used == contents.size())
      contents.resize(contents.empty() ? 4096 : contents.size() * 2);
    const ssize_t n = ::read(fd.get(), contents.data() + used, contents.size() - used);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return failed(FileError::Step::read, errno);
    }
    if (n == 0)
      break;
    used += static_cast<std::size_t>(n);
  }
  contents.resize(used);
  return contents;
}

file_result<void> write_file_atomically(const std::filesystem::path& path,
                                        std::string_view contents, Existing existing,
                                        std::optional<mode_t> mode) {
  return write_file_atomically(path, std::span<const std::string_view>(&contents, 1), existing,
                               mode);
}

file_result<void> write_file_atomically(const std::filesystem::path& link_or_file,
                                        std::span<const std::string_view> contents,
                                        Existing existing, std::optional<mode_t> mode) {
  // A name that is taken, by a link too, is refused as it stands.
  auto target = existing == Existing::replace ? resolve_links(link_or_file)
                                              : LinkTarget{link_or_file, false, {}};
  if (!target)
    return tl::unexpected(target.error());
  const std::filesystem::path& path = target->path;
  std::filesystem::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";

  // The new file takes the old one's place, so it takes its mode too; a new one gets the
  // default that the process's umask leaves.
  std::optional<mode_t> kept_mode = mode;
  if (target->exists && !S_ISDIR(target->info.st_mode)) {
    if (const int refused = write_refused(path, target->info))
      return failed(FileError::Step::create, refused);
    kept_mode = target->info.st_mode & 07777;
  }

  // The text goes first to a file of its own in the same folder, locked from the moment it
  // exists: unnamed where the file system allows, and named only to be renamed into place, so
  // that remove_leftovers can tell a running save's file from one whose writer died.
  Fd fd(open_retrying(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kept_mode.value_or(0666)));
  std::filesystem::path temporary;  // empty while the file has no name
  if (fd.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: a named one, unlocked for the moment until flock below.
    for (std::uint64_t attempt = 0; fd.get() < 0 && attempt < 16; ++attempt) {
      temporary = folder / temporary_name(path, attempt);
      fd = Fd(open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            kept_mode.value_or(0666)));
      if (fd.get() < 0 && errno != EEXIST)
        break;
    }
  }
  if (fd.get() < 0)
    return failed(FileError::Step::create, errno);
  // Released when fd closes, after the rename, or by the kernel when the process dies.
  (void)::flock(fd.get(), LOCK_EX);

  auto give_up = [&](FileError::Step step, int error) {
    if (!temporary.empty())
      ::unlink(temporary.c_str());
    return failed(step, error);
  };
  // The umask may have taken bits off.
  if (kept_mode && ::fchmod(fd.get(), *kept_mode) != 0)
    return give_up(FileError::Step::create, errno);

  if (const int error = write_all(fd.get(), contents))
    return give_up(FileError::Step::write, error);
  if (::fsync(fd.get()) != 0)
    return give_up(FileError::Step::write, errno);

  // An unnamed file is given a name through its descriptor; like link, that refuses a taken
  // name.
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  auto name_it = [&](const std::filesystem::path& name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };

  if (existing == Existing::replace) {
    for (std::uint64_t attempt = 0; temporary.empty(); ++attempt) {
      const std::filesystem::path name = folder / temporary_name(path, attempt);
      if (name_it(name))
        temporary = name;
      else if (errno != EEXIST || attempt == 15)
        return give_up(FileError::Step::write, errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
      return give_up(FileError::Step::write, errno);
  } else {
    const bool named =
        temporary.empty() ? name_it(path) : ::link(temporary.c_str(), path.c_str()) == 0;
    if (!named) {
      const int error = errno;
      return give_up(error == EEXIST ? FileError::Step::create : FileError::Step::write, error);
    }
    if (!temporary.empty())
      ::unlink(temporary.c_str());
  }
  // The text is on disk (fsync above), so closing cannot lose any of it.
  (void)fd.close();
  sync_folder(folder);
  return {};
}

void remove_leftovers(const std::filesystem::path& file) {
  auto target = resolve_links(file);
  const std::filesystem::path& path = target ? target->path : file;
  std::filesystem::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";
  const std::string name = path.filename().native();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (is_leftover_name(it->path().filename().native(), name))
      remove_if_abandoned(it->path());
  }
}

}  // namespace corvane::persistence
