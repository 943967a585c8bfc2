#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "minisign.hpp"
#include "shell/config.hpp"
#include "version.hpp"

namespace shell {
class RestartEnvironment;
}

namespace shell::updater {

// Handed by an image that installed a release to the image it restarts into: that release's
// version. Internal to the updater; never a setting.
inline constexpr const char* installed_release_variable = "CORVANE_SHELL_INSTALLED_RELEASE";

// What the plugin takes from the context, as written there; kept in the application's registry.
struct PluginSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a minisign public-key file
  Version current;
  // The release that the image before a restart installed, when this image is the restarted one.
  std::optional<std::string> just_installed;
};

// The settings read and checked: what an updater and its updates work with.
struct Settings {
  std::vector<std::string> endpoints;  // https addresses, tried in order
  MinisignPublicKey key;
  SemVer current;
  std::optional<SemVer> just_installed;
  // Where an install leaves the installed version for the restart; none in a bare updater.
  std::shared_ptr<RestartEnvironment> restart_environment;
};

// Checks and reads the plugin's settings.
result<Settings> read_settings(const PluginSettings& settings);

}  // namespace shell::updater
