// The release manifest that the update endpoint answers, and the versions inside it: whatever
// the server sends, reading it either fails with a message or gives a manifest whose version
// writes and reads back as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "manifest.hpp"
#include "version.hpp"

using namespace shell::updater;
namespace fuzz = corvane::fuzz;

namespace {

void check_version(const SemVer& version) {
  const std::string text = to_string(version);
  auto again = read_semver(text);
  fuzz::require(again.has_value(), "a version does not read back", text);
  fuzz::require(*again == version && again->build == version.build,
                "a version reads back differently", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);

  // The whole input as a version, too: the reader must refuse or keep every part.
  if (auto version = read_semver(text)) {
    check_version(*version);
    fuzz::require(to_string(*version) == text, "a version's text changed", text);
  } else {
    fuzz::require(!version.error().empty(), "a version refused without a message");
  }

  auto manifest = read_release_manifest(text);
  if (!manifest) {
    fuzz::require(!manifest.error().empty(), "a manifest refused without a message");
    return 0;
  }
  check_version(manifest->version);
  fuzz::require(manifest->platforms.has_value() || manifest->package.has_value() ||
                    !package_for(*manifest, current_platform()).has_value(),
                "a package offered by a manifest that names none", text);
  auto package = package_for(*manifest, current_platform());
  if (!package)
    fuzz::require(!package.error().empty(), "a missing package without a message");
  return 0;
}
