#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  // "MAJOR.MINOR.PATCH", decimal digits without leading zeros.
  static result<Version> parse(std::string_view text);
  std::string to_string() const;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// One top-level window with its page. Settings the engine has no call for (position, taskbar,
// always-on-top, ...) are not listed: the system decides them.
struct WindowConfig {
  std::string label;
  bool create = true;  // made when the event loop is ready, before the setup hook
  std::string url;     // relative: a path of the embedded files; otherwise loaded as written
  std::string title;
  double width = 800;  // inner size, logical pixels
  double height = 600;
  bool resizable = true;
  bool decorations = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool maximized = false;
  bool fullscreen = false;
  bool javascript = true;
  bool private_browsing = false;
  std::string user_agent;  // empty: the engine's own
  bool devtools = false;   // honoured in debug builds only
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // minisign public key, base64
};

// No content security policy is part of it: pages are served exactly as built.
struct Config {
  std::string product_name;
  Version version;
  std::string identifier;  // names the application's folders
  std::vector<WindowConfig> windows;
  std::vector<std::string> bundle_icons;
  UpdaterConfig updater;
};

struct PackageInfo {
  std::string name;
  Version version;
};

}  // namespace shell
