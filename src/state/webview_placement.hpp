#pragma once

namespace corvane::state {

// Where a messaging view was last placed, in logical pixels, and whether it was placed there
// to be shown. Stored as given; nothing is checked.
struct WebviewPlacement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool is_shown = false;

  bool operator==(const WebviewPlacement&) const = default;
};

}  // namespace corvane::state
