/*
 * Checks how the updater's settings travel from the context through the plugin to make_updater.
 * The plugin has to be initialized on a shell before an updater can be made there. Initializing
 * accepts bad settings without complaint; they are judged when the updater is made, and
 * check_for_updates passes that error on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "services/update_check.hpp"
#include "shell/context.hpp"
#include "shell/updater.hpp"

namespace {

using corvane::testing::FakeShell;

// A minisign public-key file, base64 as the build setting holds it.
constexpr const char* good_key =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkZGNzkwQjQ5MDIxOTI1MQpSV1JSa2lHUXRKRDN2"
    "NkRmcUlkY1VTQWlpOFByR3pNM3V3SFRsQ29STnBrZnN1MFVzVlJxNHFIbgo=";

// The fake shell and the context are gone when this returns, so callers look only at whether an
// updater was made and at the error text.
shell::result<shell::Updater> updater_with(std::vector<std::string> endpoints, std::string key) {
  FakeShell shell;
  shell::Context context;
  context.config.version = {0, 1, 9};
  context.config.updater = {std::move(endpoints), std::move(key)};
  auto plugin = shell::updater_plugin();
  EXPECT_EQ(plugin->name(), "updater");
  EXPECT_TRUE(plugin->initialize(shell.handle, context));
  return shell::make_updater(shell.handle);
}

TEST(UpdaterSettings, AreCheckedWhenTheUpdaterIsMade) {
  const std::string manifest = "https://updates.test/updates.json";
  struct Case {
    std::vector<std::string> endpoints;
    std::string key;
    std::string error;  // empty: an updater is made
  };
  // With both settings empty the message stays general; with one empty it names that one. The key
  // must be exact base64, so a single trailing newline is refused. The last key passes the base64
  // step and fails in the minisign reader, whose message follows the prefix.
  const std::vector<Case> cases = {
      {{manifest}, good_key, ""},
      {{}, good_key, "the updater is not configured: no release-manifest endpoint is set"},
      {{manifest}, "", "the updater is not configured: no public key is set"},
      {{}, "", "the updater is not configured"},
      {{"http://updates.test/updates.json"},
       good_key,
       "the updater's release-manifest endpoint is not an https address: "
       "http://updates.test/updates.json"},
      {{manifest}, std::string(good_key) + "\n", "the updater's public key is not base64 text"},
      {{manifest},
       "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkKUldSUmtpR1EK",
       "the updater's public key: not a minisign public key: the key line is not a key"},
  };
  for (const auto& c : cases) {
    auto updater = updater_with(c.endpoints, c.key);
    // Success is turned into empty text, so one comparison serves both outcomes.
    EXPECT_EQ(updater ? std::string() : updater.error(), c.error) << c.key;
  }
}

TEST(UpdaterSettings, WithoutThePluginNoUpdaterIsMade) {
  FakeShell shell;
  auto updater = shell::make_updater(shell.handle);
  ASSERT_FALSE(updater);
  EXPECT_EQ(updater.error(), "the updater plugin is not registered");
}

TEST(UpdateCheck, WithoutSettingsFailsAtOnceAndWritesNothing) {
  FakeShell shell;
  // A default context registers the plugin without settings, which is why the error below is "not
  // configured" and not "not registered".
  ASSERT_TRUE(shell::updater_plugin()->initialize(shell.handle, shell::Context{}));
  ::testing::internal::CaptureStdout();
  auto checked = corvane::services::check_for_updates(shell.handle);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "the updater is not configured");
  EXPECT_TRUE(shell.app->events().empty());
}

}  // namespace
