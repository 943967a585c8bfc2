#pragma once

namespace shell {

// Logical pixels: device-independent, the page's CSS pixels at zoom 1.
struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

}  // namespace shell
