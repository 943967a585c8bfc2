#pragma once

#include <string>
#include <vector>

#include "minisign.hpp"
#include "shell/config.hpp"
#include "version.hpp"

namespace shell::updater {

// What the plugin takes from the context, as written there; kept in the application's registry.
struct PluginSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a minisign public-key file
  Version current;
};

// The settings read and checked: what an updater and its updates work with.
struct Settings {
  std::vector<std::string> endpoints;  // https addresses, tried in order
  MinisignPublicKey key;
  SemVer current;
};

// Checks and reads the plugin's settings.
result<Settings> read_settings(const PluginSettings& settings);

}  // namespace shell::updater
