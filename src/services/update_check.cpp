/*
 * Runs one update round, from asking for a release to restarting: the first step that fails hands
 * its error to the caller and ends the round, so the restart is reached only after a finished
 * installation.
 */
#include "services/update_check.hpp"

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "shell/updater.hpp"

namespace corvane::services {

namespace {

// Whole lines in one write: other tasks write on the same streams.
void say(const std::string& line) {
  std::cout << (line + "\n") << std::flush;
}

}  // namespace

shell::result<void> check_for_updates(const shell::AppHandle& app) {
  auto updater = shell::make_updater(app);
  if (!updater)
    return shell::fail(std::move(updater.error()));
  auto update = updater->check();
  if (!update)
    return shell::fail(std::move(update.error()));
  if (!*update)
    return {};

  std::uint64_t downloaded = 0;
  auto installed = (*update)->download_and_install(
      [&downloaded](std::size_t piece, std::optional<std::uint64_t> announced) {
        // The callback gets the size of one piece, so the sum is kept outside it: pieces of 100
        // and 50 report 100, then 150.
        downloaded += piece;
        say("downloaded " + std::to_string(downloaded) + " from " +
            (announced ? "Some(" + std::to_string(*announced) + ")" : "None"));
      },
      [] { say("download finished"); });
  if (!installed)
    return shell::fail(std::move(installed.error()));
  say("update installed");
  app.restart();
}

}  // namespace corvane::services
