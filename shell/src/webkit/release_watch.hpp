#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace shell::webkit {

// Calls `released` on the main loop once no process of the program (itself and every process
// it started, the engine's helpers among them) has held a file below `folder` open or mapped
// for a short quiet spell, or at the latest after `limit`. The engine closes a dropped view's
// storage on its own schedule and says nothing when done; only then can the folder be deleted
// without the engine writing into it again.
void watch_release(std::filesystem::path folder, std::function<void()> released,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

// The releases that closed views still owe. A deletion waits for its view's release, and the
// program, before it ends, waits a bounded time for those still owed: a folder left behind
// when the process ends would stay on disk until the next start.
class ReleaseWatches : public std::enable_shared_from_this<ReleaseWatches> {
 public:
  // Any thread: a close that will call watch() has been handed to the main loop.
  void expect() { ++owed_; }
  // Any thread: that close will not be carried out.
  void cancel() { --owed_; }
  // On the main thread, for an expected release: `released` runs as watch_release says.
  void watch(std::filesystem::path folder, std::function<void()> released);
  // On the main thread once the loop has ended: runs the main context until every expected
  // release has come, or `limit` has passed; the rest never run.
  void finish(std::chrono::milliseconds limit);

 private:
  std::atomic<int> owed_ = 0;
};

}  // namespace shell::webkit
