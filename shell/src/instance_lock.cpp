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

#include "shell/paths.hpp"

namespace shell {

namespace fs = std::filesystem;

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock::~InstanceLock() {
  if (descriptor_ >= 0)
    ::close(descriptor_);
}

result<std::optional<InstanceLock>> InstanceLock::take(const fs::path& folder) {
  std::error_code ec;
  // The same rule as the saves': a missing folder (or one that cannot be looked at) is made.
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec)
      return fail("cannot create " + folder.string() + ": " + ec.message());
  }
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0)
    return fail("cannot open " + folder.string() + ": " + std::strerror(errno));
  InstanceLock lock(descriptor);
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK)
      return std::optional<InstanceLock>();
    return fail("cannot lock " + folder.string() + ": " + std::strerror(error));
  }
  return std::optional<InstanceLock>(std::move(lock));
}

std::optional<InstanceLock> InstanceLock::for_run(const Config& config) {
  auto folder = app_data_dir(config.identifier);
  auto taken = folder.and_then([](const fs::path& path) { return take(path); });
  if (!taken) {
    std::cerr << "running without the lock against a second copy: " << taken.error() << std::endl;
    return InstanceLock(-1);
  }
  if (!*taken) {
    std::cerr << config.product_name << " is already running for " << folder->string() << std::endl;
  }
  return std::move(*taken);
}

}  // namespace shell
