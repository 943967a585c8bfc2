#pragma once

#include <filesystem>
#include <optional>

#include "shell/config.hpp"
#include "shell/result.hpp"

namespace shell {

// One running copy per application-data folder: two copies would each save their own list over
// the other's. The lock is an flock on the folder itself, held through an open descriptor: the
// kernel drops it when the process ends however it ends, and no program this one starts (the
// engine's helpers, the image a restart runs) inherits it.
class InstanceLock {
 public:
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  // Makes the folder when it is missing, as a save would, and locks it. Nothing when another
  // process holds it; a failure when the folder cannot be made, opened or locked.
  static result<std::optional<InstanceLock>> take(const std::filesystem::path& folder);

  // The lock for this run of the application that `config` names, to keep until the process
  // ends. Nothing when another copy runs on the folder. A lock that holds nothing when the folder
  // cannot be locked: the run goes on as before, and its saves report the folder's fault. Each
  // case but the first writes its line on standard error.
  static std::optional<InstanceLock> for_run(const Config& config);

  bool held() const { return descriptor_ >= 0; }

 private:
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

}  // namespace shell
