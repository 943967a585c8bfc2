#pragma once

#include <string>
#include <string_view>

namespace shell::webkit {

// The name of the script message channel every page's bridge posts to.
inline constexpr std::string_view bridge_channel = "corvane";

// The script that defines window.__CORVANE__ (docs/bridge.md). Every message it posts carries
// `token`, which only the top frame's copy of the script knows: an iframe can reach the
// channel but not speak for its page.
std::string bridge_script(std::string_view token);

}  // namespace shell::webkit
