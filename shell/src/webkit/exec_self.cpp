#include "exec_self.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../restart_environment.hpp"
#include "shell/app_handle.hpp"
#include "shell/paths.hpp"

extern char** environ;

namespace shell::webkit {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < cmdline.size();) {
    arguments.emplace_back(cmdline.c_str() + start);
    start += arguments.back().size() + 1;
  }
  return arguments;
}

// The environment the program runs with, with the variables the shell's parts hand over set.
std::vector<std::string> next_environment(const std::weak_ptr<detail::AppCore>& core) {
  std::map<std::string, std::string> handed;
  if (auto app = AppHandle::upgrade(core)) {
    if (auto variables = app->state<RestartEnvironment>())
      handed = variables->values();
  }
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text = *entry;
    if (!handed.contains(std::string(text.substr(0, text.find('=')))))
      environment.emplace_back(text);
  }
  for (const auto& [name, value] : handed)
    environment.push_back(name + "=" + value);
  return environment;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (auto& text : texts)
    list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// Reaps every child that has ended, until none is left or `deadline` has passed; whether none
// is left.
bool reap_children(Clock::time_point deadline) {
  for (;;) {
    pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
    if (pid > 0)
      continue;
    if (pid < 0 && errno == EINTR)
      continue;
    if (pid < 0)
      return errno == ECHILD;
    if (Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (!proc)
    return children;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0')
      continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...", where the name may hold spaces and parentheses.
    auto close = text.rfind(')');
    if (close == std::string::npos)
      continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
      children.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return children;
}

// The engine's helper processes are children of this process, and stay its children in the
// new image, which knows nothing of them: once ended, they would stay as zombies. Once the
// engine has shut down they end by themselves, the network helper after writing out its
// storage, and are given `limit` for that; what remains (a page process still starting, say)
// is killed. All are reaped. Programs that GIO starts for a link are not children of ours.
void end_children(std::chrono::milliseconds limit) {
  if (reap_children(Clock::now() + limit))
    return;
  for (pid_t child : own_children())
    ::kill(child, SIGKILL);
  reap_children(Clock::now() + limit);
}

// Nothing this image opened reaches the next one: descriptors made without close-on-exec (the
// engine's, the libraries') would stay open there with no owner.
void close_on_exec_from(int first) {
  if (::close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
    return;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds)
    return;
  const int own = ::dirfd(fds);
  while (const dirent* entry = ::readdir(fds)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || end == entry->d_name || fd < first || fd == own)
      continue;
    int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0)
      ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
  ::closedir(fds);
}

}  // namespace

void exec_self(const std::weak_ptr<detail::AppCore>& app) {
  auto arguments = own_arguments();
  auto environment = next_environment(app);
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
  // Not /proc/self/exe itself: that names the running file even once an update has replaced it.
  const auto& path = own_executable();
  std::fflush(nullptr);
  if (!path) {
    std::cerr << "failed to restart: the program's own file is unknown" << std::endl;
    return;
  }
  end_children(std::chrono::seconds(5));
  close_on_exec_from(3);
  ::execve(path->c_str(), argv.data(), envp.data());
  std::cerr << "failed to restart " << path->string() << ": " << std::strerror(errno) << std::endl;
}

}  // namespace shell::webkit
