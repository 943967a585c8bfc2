#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/plugin.hpp"
#include "shell/result.hpp"

namespace shell {

namespace updater {
struct Settings;
}

// Called once per received piece of a download, in order: the piece's length and the total
// length the server announced, if it announced one.
using DownloadProgress =
    std::function<void(std::size_t piece, std::optional<std::uint64_t> announced)>;
// Called once, after the last piece and before the package is verified.
using DownloadFinished = std::function<void()>;

// A release newer than the running program, offered for this platform.
class Update {
 public:
  Update(std::shared_ptr<const updater::Settings> settings, std::string version, std::string url,
         std::string signature);

  const std::string& version() const { return version_; }
  const std::string& url() const { return url_; }

  // Downloads the package, verifies its minisign signature against the configured key and
  // makes it the running program's executable file. Nothing is installed on failure.
  result<void> download_and_install(const DownloadProgress& on_progress,
                                    const DownloadFinished& on_finished) const;

 private:
  std::shared_ptr<const updater::Settings> settings_;
  std::string version_;
  std::string url_;
  std::string signature_;  // base64 of the minisign signature file
};

class Updater {
 public:
  explicit Updater(std::shared_ptr<const updater::Settings> settings);

  // Fetches the release manifest: an update when it offers a newer version, none otherwise.
  result<std::optional<Update>> check() const;

 private:
  std::shared_ptr<const updater::Settings> settings_;
};

// The updater over the plugin's settings (the context's release-manifest endpoint and public
// key); fails when the plugin is missing or the settings are absent or unusable. Any thread.
result<Updater> make_updater(const AppHandle& app);

// The updater plugin: takes its settings from the context when the application is built.
std::unique_ptr<Plugin> updater_plugin();

}  // namespace shell
