#include "install.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "../system_failure.hpp"

namespace shell::updater {

namespace {

constexpr std::size_t name_tail = 6;  // as mkostemp makes them: letters and digits

// ".<exe>.update-", which the random tail follows. Appended piece by piece: GCC 12 at -O3 warns
// falsely of overlapping copies in "." + name + "...".
std::string update_name_prefix(const std::filesystem::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".update-";
  return prefix;
}

// The new file: closes its descriptor, which drops its lock, and removes it if it was given a
// name and not kept.
class NewFile {
 public:
  NewFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~NewFile() {
    if (!kept_ && !path_.empty())
      ::unlink(path_.c_str());
    if (fd_ >= 0)
      ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void name(std::string path) { path_ = std::move(path); }
  int close() {
    int done = ::close(fd_);
    fd_ = -1;
    return done;
  }
  void keep() { kept_ = true; }

 private:
  int fd_;
  std::string path_;  // empty while the file has none
  bool kept_ = false;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool is_name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string random_tail() {
  static constexpr char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[name_tail] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Only a clash follows, which the exclusive naming refuses and the next try avoids.
    auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr));
    for (auto& byte : random)
      byte = static_cast<unsigned char>(seed = seed * 1103515245u + 12345u);
  }
  std::string tail;
  for (unsigned char byte : random)
    tail += chars[byte % (sizeof chars - 1)];
  return tail;
}

// Removes a new file of an earlier install whose writer is gone (killed while it wrote): one
// that no install holds locked, in this process or another, such as a second copy of the
// program on another data folder that runs the same executable. A link or folder stays.
void remove_if_abandoned(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Still the file that was checked, not one made since under the same name.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      ::unlink(path.c_str());
  }
  ::close(fd);
}

}  // namespace

void remove_abandoned_updates(const std::filesystem::path& target) {
  const std::string prefix = update_name_prefix(target);
  std::string folder = target.parent_path().string();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + name_tail && name.starts_with(prefix) &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                    is_name_char))
      remove_if_abandoned(folder + "/" + std::string(name));
  }
  ::closedir(dir);
}

namespace {

result<void> check_target(const std::filesystem::path& target, struct stat& old) {
  if (::stat(target.c_str(), &old) != 0)
    return fail(system_failure("cannot install over", target.string(), errno));
  if (!S_ISREG(old.st_mode))
    return fail("cannot install over " + target.string() + ": not a regular file");
  return {};
}

// The install's new file in `target`'s folder, opened for writing. Unnamed until it is whole
// and locked from the start, so that no other install takes it for one whose writer died; a
// named one where the file system has no unnamed files.
result<std::unique_ptr<NewFile>> open_new_file(const std::filesystem::path& target) {
  const auto folder = target.parent_path();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  std::string named;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    named = (folder / update_name_prefix(target)).string() + "XXXXXX";
    fd = ::mkostemp(named.data(), O_CLOEXEC);
  }
  if (fd < 0)
    return fail(system_failure("cannot write the update into", folder.string(), errno));
  auto file = std::make_unique<NewFile>(fd, named);
  // Dropped with the descriptor, or by the kernel when the process dies.
  (void)::flock(file->fd(), LOCK_EX);
  return file;
}

}  // namespace

result<void> check_installable(const std::filesystem::path& target) {
  struct stat old {};
  if (auto found = check_target(target, old); !found)
    return found;
  // The install's own first step, undone at once: an unnamed file goes with its descriptor.
  auto probe = open_new_file(target);
  if (!probe)
    return fail(std::move(probe.error()));
  return {};
}

result<void> install_executable(const std::filesystem::path& target, std::string_view bytes) {
  struct stat old {};
  if (auto found = check_target(target, old); !found)
    return found;

  remove_abandoned_updates(target);
  const std::string prefix = (target.parent_path() / update_name_prefix(target)).string();
  auto opened = open_new_file(target);
  if (!opened)
    return fail(std::move(opened.error()));
  NewFile& file = **opened;
  auto failed = [&](const char* step) {
    std::string which = file.path().empty() ? "the update for " + target.string() : file.path();
    return fail(system_failure("cannot " + std::string(step), which, errno));
  };
  if (!write_all(file.fd(), bytes))
    return failed("write");
  if (::fchmod(file.fd(), old.st_mode & 07777) != 0)
    return failed("set the mode of");
  if (::fsync(file.fd()) != 0)
    return failed("flush");
  if (file.path().empty()) {
    // A name only to be renamed over the target; linking refuses a name that is taken.
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    for (int attempt = 0; file.path().empty(); ++attempt) {
      std::string name = prefix + random_tail();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        file.name(std::move(name));
      else if (errno != EEXIST || attempt == 15)
        return failed("name");
    }
  }
  if (::rename(file.path().c_str(), target.c_str()) != 0) {
    return fail(system_failure("cannot put the update in place of", target.string(), errno));
  }
  file.keep();
  // Flushed above: closing, which drops the lock, cannot lose any of it.
  (void)file.close();
  // The rename itself reaches the disk with the folder.
  int folder_fd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return {};
}

}  // namespace shell::updater
