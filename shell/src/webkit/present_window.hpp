#pragma once

#include <string>

namespace shell::webkit {

// On the main thread: brings the program's first shown window to the front, out of the
// minimised state, raised and focused as far as the window manager allows. A second start's
// launcher's `startup_id` (empty for none) is handed to the window: on X11 that completes the
// launcher's startup notification and dates the request by the id's `_TIME`; on Wayland the
// window is activated with it as the token.
void present_window(const std::string& startup_id);

}  // namespace shell::webkit
