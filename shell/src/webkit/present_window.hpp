#pragma once

namespace shell::webkit {

// On the main thread: brings the program's first shown window to the front, out of the
// minimised state, raised and focused as far as the window manager allows.
void present_window();

}  // namespace shell::webkit
