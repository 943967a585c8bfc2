#include "instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include "system_failure.hpp"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Nothing reads it; hidden, and apart from the stored files' names.
constexpr const char* lock_file_name = ".corvane.lock";

// One of the two locks: its descriptor while held, `busy` when another process holds it, or why
// it could not be taken.
struct Attempt {
  UniqueFd held;
  bool busy = false;
  std::string error;

  static Attempt holding(UniqueFd descriptor) {
    Attempt attempt;
    attempt.held = std::move(descriptor);
    return attempt;
  }
  static Attempt taken_by_another() {
    Attempt attempt;
    attempt.busy = true;
    return attempt;
  }
  static Attempt failed(std::string why) {
    Attempt attempt;
    attempt.error = std::move(why);
    return attempt;
  }
};

Attempt lock_folder(const fs::path& folder) {
  UniqueFd descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor)
    return Attempt::failed(system_failure("cannot open", folder.string(), errno));
  if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK)
      return Attempt::taken_by_another();
    // On NFS, for one, an exclusive flock wants a descriptor open for writing: EBADF here.
    return Attempt::failed(system_failure("cannot lock", folder.string(), error));
  }
  return Attempt::holding(std::move(descriptor));
}

// A lock of the whole file that belongs to the open file description, not to the process: a
// second open in this process is refused like another process, and a child never takes it over.
Attempt lock_file(const fs::path& file) {
  UniqueFd descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!descriptor)
    return Attempt::failed(system_failure("cannot open", file.string(), errno));
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(descriptor.get(), F_OFD_SETLK, &whole) != 0) {
    const int error = errno;
    if (error == EAGAIN || error == EACCES)
      return Attempt::taken_by_another();
    return Attempt::failed(system_failure("cannot lock", file.string(), error));
  }
  return Attempt::holding(std::move(descriptor));
}

}  // namespace

result<std::optional<InstanceLock>> InstanceLock::take(const fs::path& folder) {
  std::error_code ec;
  // The same rule as the saves': a missing folder (or one that cannot be looked at) is made.
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec)
      return fail("cannot create " + folder.string() + ": " + ec.message());
  }
  Attempt on_folder = lock_folder(folder);
  if (on_folder.busy)
    return std::optional<InstanceLock>();
  // Taken even with the folder's lock held: a copy that can take only this one looks here.
  Attempt on_file = lock_file(folder / lock_file_name);
  if (on_file.busy)
    return std::optional<InstanceLock>();
  if (!on_folder.held && !on_file.held)
    return fail(on_folder.error + "; " + on_file.error);
  return std::optional<InstanceLock>(
      InstanceLock(std::move(on_folder.held), std::move(on_file.held)));
}

std::optional<InstanceLock> InstanceLock::for_run(const result<fs::path>& folder,
                                                  const Config& config) {
  auto taken = folder.and_then([](const fs::path& path) { return take(path); });
  if (!taken) {
    std::cerr << "running without the lock against a second copy: " << taken.error() << std::endl;
    return InstanceLock(UniqueFd(), UniqueFd());
  }
  if (!*taken) {
    std::cerr << config.product_name << " is already running for " << folder->string() << std::endl;
  }
  return std::move(*taken);
}

}  // namespace shell
