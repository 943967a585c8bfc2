#include "exec_self.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/paths.hpp"

namespace shell::webkit {

void exec_self() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<char*> argv;
  for (std::size_t start = 0; start < cmdline.size();) {
    argv.push_back(cmdline.data() + start);
    start += std::strlen(cmdline.data() + start) + 1;
  }
  argv.push_back(nullptr);
  // Not /proc/self/exe itself: that names the running file even once an update has replaced it.
  const auto& path = own_executable();
  std::fflush(nullptr);
  if (!path) {
    std::cerr << "failed to restart: the program's own file is unknown" << std::endl;
    return;
  }
  ::execv(path->c_str(), argv.data());
  std::cerr << "failed to restart " << path->string() << ": " << std::strerror(errno) << std::endl;
}

}  // namespace shell::webkit
