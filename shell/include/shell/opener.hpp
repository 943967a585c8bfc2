#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/plugin.hpp"
#include "shell/result.hpp"

namespace shell {

inline constexpr std::string_view open_url_command = "shell:opener.open_url";

// Opens an address with the desktop's handler for it and calls `done` on the main thread.
using UriLauncher =
    std::function<void(const std::string& uri, std::function<void(result<void>)> done)>;

// The link opener. Its page script hands a click on a link that leaves the page to
// "shell:opener.open_url" ({ url }), which opens addresses that match the permission table's
// opener scope and refuses every other one.
std::unique_ptr<Plugin> opener_plugin(UriLauncher launcher);

// With the desktop's default handler; in builds with the engine.
std::unique_ptr<Plugin> opener_plugin();

}  // namespace shell
