#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace corvane_tools {

// Always written, even unchanged: the build tells by its time that the table is current.
inline bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Bytes as the body of a C++ array initialiser.
template <class Bytes>
std::string array_body(const Bytes& bytes) {
  std::string text;
  text.reserve(bytes.size() * 4);
  std::size_t column = 0;
  for (auto byte : bytes) {
    text += std::to_string(static_cast<unsigned>(static_cast<unsigned char>(byte)));
    text += ',';
    if (++column % 24 == 0)
      text += '\n';
  }
  return text;
}

}  // namespace corvane_tools
