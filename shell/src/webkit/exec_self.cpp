#include "exec_self.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

namespace shell::webkit {

const std::string& own_executable() {
  // Not /proc/self/exe itself at restart: that names the running file even once an update has
  // replaced it.
  static const std::string path = [] {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
  }();
  return path;
}

void exec_self() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<char*> argv;
  for (std::size_t start = 0; start < cmdline.size();) {
    argv.push_back(cmdline.data() + start);
    start += std::strlen(cmdline.data() + start) + 1;
  }
  argv.push_back(nullptr);
  const std::string& path = own_executable();
  std::fflush(nullptr);
  if (path.empty()) {
    std::cerr << "failed to restart: the program's own file is unknown" << std::endl;
    return;
  }
  ::execv(path.c_str(), argv.data());
  std::cerr << "failed to restart " << path << ": " << std::strerror(errno) << std::endl;
}

}  // namespace shell::webkit
