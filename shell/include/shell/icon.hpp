#pragma once

#include <cstdint>
#include <vector>

namespace shell {

// An image as 8-bit red, green, blue, alpha, straight (not premultiplied) alpha, rows from the top.
struct Icon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace shell
