#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace shell::webkit {

// Calls `released` on the main loop once no process of the program (itself and every process
// it started, the engine's helpers among them) has held a file below `folder` open or mapped
// for a short quiet spell, or at the latest after `limit`. The engine closes a dropped view's
// storage on its own schedule and says nothing when done; only then can the folder be deleted
// without the engine writing into it again.
void watch_release(std::filesystem::path folder, std::function<void()> released,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace shell::webkit
