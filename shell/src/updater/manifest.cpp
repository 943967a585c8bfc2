/*
 * Turns the JSON text of a release manifest into a ReleaseManifest and picks one platform's
 * package out of it. The presence of "platforms" decides between a map of packages and a single
 * top-level one, so a manifest read here holds exactly one of the two. Reading stops at the first
 * member that is missing or of the wrong kind, and its message travels up as the failed result.
 * Addresses and signatures are carried as plain text and are not decoded here.
 */
#include "manifest.hpp"

#include "shell/json.hpp"

namespace shell::updater {

namespace {

using nlohmann::json;

// `where` opens the failure text, as in: the platform "linux-x86_64" has no "url".
result<std::string> text_member(const json& object, std::string_view where, const char* key) {
  auto it = object.find(key);
  if (it == object.end())
    return fail(std::string(where) + " has no \"" + key + "\"");
  // A null counts as a wrong kind here. Without this check get<std::string>() would throw on a
  // value that is not text.
  if (!it->is_string())
    return fail(std::string(where) + " has a \"" + key + "\" that is not text");
  return it->get<std::string>();
}

// A top-level member that may be absent or null.
result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  if (auto it = object.find(key); it == object.end() || it->is_null())
    return std::optional<std::string>();
  return text_member(object, "the release manifest", key);
}

result<ReleasePackage> read_package(const json& object, std::string_view where) {
  if (!object.is_object())
    return fail(std::string(where) + " is not an object");
  auto url = text_member(object, where, "url");
  if (!url)
    return fail(std::move(url.error()));
  auto signature = text_member(object, where, "signature");
  if (!signature)
    return fail(std::move(signature.error()));
  return ReleasePackage{std::move(*url), std::move(*signature)};
}

}  // namespace

result<ReleaseManifest> read_release_manifest(std::string_view text) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded())
    return fail("the release manifest is not JSON");
  if (!root.is_object())
    return fail("the release manifest is not a JSON object");

  ReleaseManifest manifest;
  auto version = text_member(root, "the release manifest", "version");
  if (!version)
    return fail(std::move(version.error()));
  auto semver = read_semver(*version);
  if (!semver)
    return fail("the release manifest's version: " + semver.error());
  manifest.version = std::move(*semver);

  auto notes = optional_text(root, "notes");
  if (!notes)
    return fail(std::move(notes.error()));
  manifest.notes = std::move(*notes);
  auto pub_date = optional_text(root, "pub_date");
  if (!pub_date)
    return fail(std::move(pub_date.error()));
  manifest.pub_date = std::move(*pub_date);

  // A null "platforms" is present and therefore fails, unlike a null "notes".
  if (auto platforms = root.find("platforms"); platforms != root.end()) {
    if (!platforms->is_object())
      return fail("the release manifest's \"platforms\" is not an object");
    // Set before the loop, so that an empty object gives an empty map rather than none;
    // package_for then reports the missing platform instead of a missing package.
    manifest.platforms.emplace();
    for (const auto& [key, entry] : platforms->items()) {
      // One malformed entry fails the whole manifest, even when it belongs to another platform.
      auto package = read_package(entry, "the platform \"" + key + "\"");
      if (!package)
        return fail(std::move(package.error()));
      manifest.platforms->emplace(key, std::move(*package));
    }
  } else {
    auto package = read_package(root, "the release manifest");
    if (!package)
      return fail(std::move(package.error()));
    manifest.package = std::move(*package);
  }
  return manifest;
}

result<ReleasePackage> package_for(const ReleaseManifest& manifest, std::string_view platform) {
  if (!manifest.platforms) {
    if (!manifest.package)
      return fail("the release manifest names no package");
    return *manifest.package;
  }
  // The map's std::less<> lets it be searched by the view without building a string.
  auto it = manifest.platforms->find(platform);
  if (it == manifest.platforms->end())
    return fail("the release manifest has no package for the platform " + std::string(platform));
  return it->second;
}

std::string_view current_platform() {
#if defined(_WIN32)
#define CORVANE_OS "windows"
#elif defined(__APPLE__)
#define CORVANE_OS "darwin"
#else
#define CORVANE_OS "linux"
#endif
#if defined(__x86_64__) || defined(_M_X64)
#define CORVANE_ARCH "x86_64"
#elif defined(__i386__) || defined(_M_IX86)
#define CORVANE_ARCH "x86"
#elif defined(__aarch64__) || defined(_M_ARM64)
#define CORVANE_ARCH "aarch64"
#elif defined(__arm__) || defined(_M_ARM)
#define CORVANE_ARCH "arm"
#else
#error "no release platform for this processor"
#endif
  // Adjacent literals join at compile time, so the view stays valid for the whole run.
  return CORVANE_OS "-" CORVANE_ARCH;
}

}  // namespace shell::updater
