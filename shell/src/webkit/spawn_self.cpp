/*
 * Starts a second process from the running executable with the arguments the kernel recorded for
 * this one, and does not wait for it.
 */
#include "spawn_self.hpp"

#include <spawn.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace shell::webkit {

void spawn_self() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<char*> argv;
  for (std::size_t start = 0; start < cmdline.size();) {
    // Pointers into `cmdline`, which must stay unchanged until the spawn; "a\0bc\0" gives offsets
    // 0 and 2.
    argv.push_back(cmdline.data() + start);
    start += std::strlen(cmdline.data() + start) + 1;
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int error = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself.
  if (error != 0)
    std::cerr << "failed to restart: " << std::strerror(error) << std::endl;
}

}  // namespace shell::webkit
