#include "instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

namespace shell {

namespace fs = std::filesystem;

namespace {

// Nothing reads it; hidden, and apart from the stored files' names.
constexpr const char* lock_file_name = ".corvane.lock";

// One of the two locks: its descriptor while held, `busy` when another process holds it, or why
// it could not be taken.
class Attempt {
 public:
  static Attempt held(int descriptor) { return Attempt(descriptor, false, {}); }
  static Attempt taken_by_another() { return Attempt(-1, true, {}); }
  static Attempt failed(std::string why) { return Attempt(-1, false, std::move(why)); }

  Attempt(Attempt&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)),
        busy_(other.busy_),
        error_(std::move(other.error_)) {}
  Attempt& operator=(Attempt&&) = delete;
  ~Attempt() {
    if (descriptor_ >= 0)
      ::close(descriptor_);
  }

  bool busy() const { return busy_; }
  bool holds() const { return descriptor_ >= 0; }
  const std::string& error() const { return error_; }
  int release() { return std::exchange(descriptor_, -1); }

 private:
  Attempt(int descriptor, bool busy, std::string error)
      : descriptor_(descriptor), busy_(busy), error_(std::move(error)) {}
  int descriptor_;
  bool busy_;
  std::string error_;
};

std::string failure(const char* what, const fs::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

Attempt lock_folder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0)
    return Attempt::failed(failure("cannot open", folder, errno));
  Attempt attempt = Attempt::held(descriptor);
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK)
      return Attempt::taken_by_another();
    // On NFS, for one, an exclusive flock wants a descriptor open for writing: EBADF here.
    return Attempt::failed(failure("cannot lock", folder, error));
  }
  return attempt;
}

// A lock of the whole file that belongs to the open file description, not to the process: a
// second open in this process is refused like another process, and a child never takes it over.
Attempt lock_file(const fs::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0)
    return Attempt::failed(failure("cannot open", file, errno));
  Attempt attempt = Attempt::held(descriptor);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_OFD_SETLK, &whole) != 0) {
    const int error = errno;
    if (error == EAGAIN || error == EACCES)
      return Attempt::taken_by_another();
    return Attempt::failed(failure("cannot lock", file, error));
  }
  return attempt;
}

}  // namespace

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), file_(std::exchange(other.file_, -1)) {}

InstanceLock::~InstanceLock() {
  if (folder_ >= 0)
    ::close(folder_);
  if (file_ >= 0)
    ::close(file_);
}

result<std::optional<InstanceLock>> InstanceLock::take(const fs::path& folder) {
  std::error_code ec;
  // The same rule as the saves': a missing folder (or one that cannot be looked at) is made.
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec)
      return fail("cannot create " + folder.string() + ": " + ec.message());
  }
  Attempt on_folder = lock_folder(folder);
  if (on_folder.busy())
    return std::optional<InstanceLock>();
  // Taken even with the folder's lock held: a copy that can take only this one looks here.
  Attempt on_file = lock_file(folder / lock_file_name);
  if (on_file.busy())
    return std::optional<InstanceLock>();
  if (!on_folder.holds() && !on_file.holds())
    return fail(on_folder.error() + "; " + on_file.error());
  return std::optional<InstanceLock>(InstanceLock(on_folder.release(), on_file.release()));
}

std::optional<InstanceLock> InstanceLock::for_run(const result<fs::path>& folder,
                                                  const Config& config) {
  auto taken = folder.and_then([](const fs::path& path) { return take(path); });
  if (!taken) {
    std::cerr << "running without the lock against a second copy: " << taken.error() << std::endl;
    return InstanceLock(-1, -1);
  }
  if (!*taken) {
    std::cerr << config.product_name << " is already running for " << folder->string() << std::endl;
  }
  return std::move(*taken);
}

}  // namespace shell
