#include "shell/updater.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <cstdlib>

#include "../restart_environment.hpp"
#include "fetch.hpp"
#include "install.hpp"
#include "manifest.hpp"
#include "settings.hpp"
#include "shell/context.hpp"
#include "shell/paths.hpp"

namespace shell {

namespace updater {

namespace {

// The release manifest is a few hundred bytes; a package is the program's executable, tens of
// MiB. Both are read into memory, so a server that sends without end is stopped here.
constexpr std::uint64_t manifest_limit = std::uint64_t{1} << 20;
constexpr std::uint64_t package_limit = std::uint64_t{256} << 20;

}  // namespace

result<Settings> read_settings(const PluginSettings& plugin) {
  if (plugin.endpoints.empty() && plugin.pubkey.empty())
    return fail("the updater is not configured");
  if (plugin.endpoints.empty())
    return fail("the updater is not configured: no release-manifest endpoint is set");
  if (plugin.pubkey.empty())
    return fail("the updater is not configured: no public key is set");
  for (const auto& endpoint : plugin.endpoints) {
    if (!is_https(endpoint))
      return fail("the updater's release-manifest endpoint is not an https address: " + endpoint);
  }
  auto key_file = decode_base64(plugin.pubkey);
  if (!key_file)
    return fail("the updater's public key is not base64 text");
  auto key = read_minisign_public_key(*key_file);
  if (!key)
    return fail("the updater's public key: " + key.error());
  Settings settings{
      plugin.endpoints,
      *key,
      SemVer{plugin.current.major, plugin.current.minor, plugin.current.patch, {}, {}},
      {},
      {}};
  if (plugin.just_installed) {
    if (auto installed = read_semver(*plugin.just_installed))
      settings.just_installed = std::move(*installed);
  }
  return settings;
}

}  // namespace updater

namespace {

class UpdaterPlugin : public Plugin {
 public:
  // Made before the program starts a thread or a helper process: what the image before a
  // restart handed over is taken out of the environment here, so that neither the engine's
  // helpers nor a later restart inherit it.
  UpdaterPlugin() {
    if (const char* installed = std::getenv(updater::installed_release_variable)) {
      just_installed_ = installed;
      ::unsetenv(updater::installed_release_variable);
    }
  }

  std::string_view name() const override { return "updater"; }

  result<void> initialize(const AppHandle& app, const Context& context) override {
    // Before any worker thread can start a transfer: libcurl's start-up is not thread-safe.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      return fail("libcurl did not start");
    if (sodium_init() < 0)
      return fail("libsodium did not start");
    // Settings are checked when an updater is made, so that a build without them still runs.
    app.manage(updater::PluginSettings{context.config.updater.endpoints,
                                       context.config.updater.pubkey, context.config.version,
                                       just_installed_});
    app.manage(RestartEnvironment{});
    return {};
  }

 private:
  std::optional<std::string> just_installed_;
};

}  // namespace

Update::Update(std::shared_ptr<const updater::Settings> settings, std::string version,
               std::string url, std::string signature)
    : settings_(std::move(settings)),
      version_(std::move(version)),
      url_(std::move(url)),
      signature_(std::move(signature)) {}

result<void> Update::download_and_install(const DownloadProgress& on_progress,
                                          const DownloadFinished& on_finished) const {
  // The file the program was started from, even when an earlier install has replaced it.
  const auto& target = own_executable();
  if (!target)
    return fail(target.error());
  // Where the install cannot happen (a folder the user cannot write, a read-only mount), the
  // package is not asked for at all: it would be fetched at every start for nothing.
  if (auto installable = updater::check_installable(*target); !installable)
    return installable;
  auto package =
      updater::fetch_https(url_, updater::package_limit,
                           [&](std::string_view piece, std::optional<std::uint64_t> total) {
                             if (on_progress)
                               on_progress(piece.size(), total);
                           });
  if (!package)
    return fail(std::move(package.error()));
  if (on_finished)
    on_finished();

  auto signature_file = updater::decode_base64(signature_);
  if (!signature_file)
    return fail("the release's signature is not base64 text");
  auto signature = updater::read_minisign_signature(*signature_file);
  if (!signature)
    return fail("the release's signature: " + signature.error());
  if (auto verified = updater::verify_minisign(settings_->key, *signature, *package); !verified)
    return fail("the release " + version_ + " is not installed: " + verified.error());

  if (auto installed = updater::install_executable(*target, *package); !installed)
    return installed;
  // The restarted image must not take this same release for a newer one once more.
  if (settings_->restart_environment)
    settings_->restart_environment->set(updater::installed_release_variable, version_);
  return {};
}

Updater::Updater(std::shared_ptr<const updater::Settings> settings)
    : settings_(std::move(settings)) {}

result<std::optional<Update>> Updater::check() const {
  std::string failure;
  for (const auto& endpoint : settings_->endpoints) {
    auto text = updater::fetch_https(endpoint, updater::manifest_limit);
    if (!text) {
      failure = std::move(text.error());
      continue;
    }
    auto manifest = updater::read_release_manifest(*text);
    if (!manifest)
      return fail(endpoint + ": " + manifest.error());
    if (manifest->version <= settings_->current)
      return std::optional<Update>();
    // Restarted for a release that did not change the running version: installing it again
    // would restart into it again, without end.
    if (settings_->just_installed && manifest->version <= *settings_->just_installed) {
      return fail("the release " + updater::to_string(*settings_->just_installed) +
                  " was installed but the program still reports " +
                  updater::to_string(settings_->current));
    }
    auto package = updater::package_for(*manifest, updater::current_platform());
    if (!package)
      return fail(endpoint + ": " + package.error());
    if (!updater::is_https(package->url))
      return fail(endpoint + ": the package address is not an https address: " + package->url);
    return std::optional<Update>(
        Update(settings_, updater::to_string(manifest->version), package->url, package->signature));
  }
  return fail(std::move(failure));
}

result<Updater> make_updater(const AppHandle& app) {
  auto plugin = app.state<updater::PluginSettings>();
  if (!plugin)
    return fail("the updater plugin is not registered");
  auto settings = updater::read_settings(*plugin);
  if (!settings)
    return fail(std::move(settings.error()));
  settings->restart_environment = app.state<RestartEnvironment>();
  return Updater(std::make_shared<const updater::Settings>(std::move(*settings)));
}

std::unique_ptr<Plugin> updater_plugin() {
  return std::make_unique<UpdaterPlugin>();
}

}  // namespace shell
