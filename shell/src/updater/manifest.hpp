#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"
#include "version.hpp"

namespace shell::updater {

// Where one release's package is and the base64 text of its minisign signature file.
struct ReleasePackage {
  std::string url;
  std::string signature;
};

// The JSON object that the release-manifest endpoint answers.
struct ReleaseManifest {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // Keyed "<os>-<arch>"; when absent, `package` holds the one package for every platform.
  std::optional<std::map<std::string, ReleasePackage, std::less<>>> platforms;
  std::optional<ReleasePackage> package;
};

// Reads a release manifest from its JSON text; every member it knows must have its kind.
result<ReleaseManifest> read_release_manifest(std::string_view text);

// The package for `platform`: its entry under "platforms" when the manifest has them (and a
// failure when it lacks that entry), otherwise the top-level one.
result<ReleasePackage> package_for(const ReleaseManifest& manifest, std::string_view platform);

// This build's platform key, "linux-x86_64" and the like.
std::string_view current_platform();

}  // namespace shell::updater
