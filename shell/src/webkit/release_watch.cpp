/*
 * Runs a callback once no process of this program has a file open or mapped below a folder, or
 * once a time limit has passed, whichever comes first. A timer on the main loop polls /proc,
 * walking the processes from this one down. finish turns that loop by hand until no callback is
 * owed or its own limit ends.
 */
#include "release_watch.hpp"

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace shell::webkit {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto poll_interval = std::chrono::milliseconds(100);
// Clear polls in a row before the folder counts as let go: the engine opens files briefly
// while it flushes, so one clear look proves little.
constexpr int quiet_polls = 4;

// The parent of a process, from /proc/<pid>/stat, whose command name may hold blanks and
// parentheses: the fields after the last ")" are plain.
pid_t parent_of(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  // A process that has ended meanwhile reads as empty text and gets -1, a key the walk never looks
  // up.
  if (close == std::string::npos || close + 4 >= text.size())
    return -1;
  // ") S 1234 ..."
  return static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
}

std::vector<std::string> program_processes() {
  std::map<pid_t, std::vector<std::string>> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    children[parent_of(name)].push_back(name);
  }
  std::vector<std::string> found{std::to_string(getpid())};
  // Indexed because found grows during the walk: children are appended and later searched for
  // their own children.
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& child : children[static_cast<pid_t>(std::stol(found[i]))])
      found.push_back(child);
  }
  return found;
}

bool below(const std::string& path, const std::string& folder) {
  // For /a/b this accepts /a/b/c, but neither /a/bc nor /a/b itself.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

bool holds(const std::string& pid, const std::string& folder) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + pid + "/fd", error)) {
    auto target = fs::read_symlink(fd.path(), error);
    if (!error && below(target.string(), folder))
      return true;
  }
  // A mapping keeps its file in use after the descriptor is closed, so descriptors alone are not
  // enough.
  std::ifstream maps("/proc/" + pid + "/maps");
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash != std::string::npos && below(line.substr(slash), folder))
      return true;
  }
  return false;
}

bool held(const std::string& folder) {
  for (const auto& pid : program_processes()) {
    if (holds(pid, folder))
      return true;
  }
  return false;
}

struct Watch {
  std::string folder;
  std::function<void()> released;
  Clock::time_point deadline;
  int clear = 0;

  static gboolean poll(gpointer data) {
    auto* self = static_cast<Watch*>(data);
    // One held look starts the count over. With nothing held, the fourth poll releases, about 400
    // ms after the start.
    self->clear = held(self->folder) ? 0 : self->clear + 1;
    // Past the deadline the callback runs even if the folder is still held.
    if (self->clear < quiet_polls && Clock::now() < self->deadline)
      return G_SOURCE_CONTINUE;
    auto released = std::move(self->released);
    released();
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

void watch_release(fs::path folder, std::function<void()> released,
                   std::chrono::milliseconds limit) {
  std::error_code error;
  // The links in /proc show resolved paths, so a folder given through a symlink would never match.
  auto absolute = fs::weakly_canonical(folder, error);
  auto* watch =
      new Watch{(error ? folder : absolute).string(), std::move(released), Clock::now() + limit};
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(poll_interval.count()), &Watch::poll,
                     watch, [](gpointer data) { delete static_cast<Watch*>(data); });
}

void ReleaseWatches::watch(fs::path folder, std::function<void()> released) {
  // The captured shared pointer keeps this object alive until its callback has run.
  watch_release(std::move(folder), [self = shared_from_this(), released = std::move(released)] {
    released();
    --self->owed_;
  });
}

void ReleaseWatches::finish(std::chrono::milliseconds limit) {
  for (const auto deadline = Clock::now() + limit; owed_ > 0 && Clock::now() < deadline;) {
    // Does not block, so the deadline is checked even when no event comes.
    if (!g_main_context_iteration(nullptr, false))
      g_usleep(10'000);
  }
}

}  // namespace shell::webkit
