#pragma once

#include <filesystem>
#include <optional>

#include "shell/config.hpp"
#include "shell/result.hpp"
#include "unique_fd.hpp"

namespace shell {

// One running copy per application-data folder: two copies would each save their own list over
// the other's. The lock is an flock on the folder itself and an open-file-description lock on a
// hidden lock file in it, each held through an open descriptor: the kernel drops them when the
// process ends however it ends, and no program this one starts (the engine's helpers, the image a
// restart runs) inherits them. The file's lock is the one that network file systems honour, where
// the folder's flock cannot be taken; a copy takes both where it can, so that a copy that has only
// one of them still sees it.
class InstanceLock {
 public:
  InstanceLock(InstanceLock&& other) noexcept = default;
  InstanceLock& operator=(InstanceLock&&) = delete;

  // Makes the folder when it is missing, as a save would, and locks it. Nothing when another
  // process holds either lock; a failure when the folder cannot be made, or neither lock can be
  // taken. The lock file stays when the lock is let go: removing it would race with a start
  // that has just opened it.
  static result<std::optional<InstanceLock>> take(const std::filesystem::path& folder);

  // The lock on `folder`, the application-data folder of the application that `config` names,
  // for this run, to keep until the process ends. Nothing when another copy runs on the folder.
  // A lock that holds nothing when the folder is unknown or cannot be locked: the run goes on as
  // before, and its saves report the folder's fault. Each case but the first writes its line on
  // standard error.
  static std::optional<InstanceLock> for_run(const result<std::filesystem::path>& folder,
                                             const Config& config);

  bool held() const { return folder_ || file_; }

 private:
  InstanceLock(UniqueFd folder, UniqueFd file)
      : folder_(std::move(folder)), file_(std::move(file)) {}
  // The folder's descriptor with its flock, and the lock file's with its lock; none when not held.
  UniqueFd folder_;
  UniqueFd file_;
};

}  // namespace shell
