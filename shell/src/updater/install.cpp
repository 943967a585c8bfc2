#include "install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace shell::updater {

namespace {

std::string system_error(int error) {
  return std::generic_category().message(error);
}

// Closes the descriptor, and removes the half-made file unless it was kept.
class NewFile {
 public:
  NewFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~NewFile() {
    if (fd_ >= 0)
      ::close(fd_);
    if (!kept_)
      ::unlink(path_.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int close() {
    int done = ::close(fd_);
    fd_ = -1;
    return done;
  }
  void keep() { kept_ = true; }

 private:
  int fd_;
  std::string path_;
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

}  // namespace

result<void> install_executable(const std::filesystem::path& target, std::string_view bytes) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0)
    return fail("cannot install over " + target.string() + ": " + system_error(errno));
  if (!S_ISREG(old.st_mode))
    return fail("cannot install over " + target.string() + ": not a regular file");

  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return fail("cannot write the update into " + target.parent_path().string() + ": " +
                system_error(errno));
  }
  NewFile file(fd, pattern);
  auto failed = [&](const char* step) {
    return fail("cannot " + std::string(step) + " " + file.path() + ": " + system_error(errno));
  };
  if (!write_all(file.fd(), bytes))
    return failed("write");
  if (::fchmod(file.fd(), old.st_mode & 07777) != 0)
    return failed("set the mode of");
  if (::fsync(file.fd()) != 0)
    return failed("flush");
  if (file.close() != 0)
    return failed("close");
  if (::rename(file.path().c_str(), target.c_str()) != 0) {
    return fail("cannot put the update in place of " + target.string() + ": " +
                system_error(errno));
  }
  file.keep();
  // The rename itself reaches the disk with the folder.
  int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace shell::updater
