/*
 * Fills one shell::Context from build-time constants and the generated icon and front-end tables.
 * The version text is parsed first, and its failure is the only one passed back; the rest is plain
 * assignment.
 */
#include "config/app_context.hpp"

#include "config/permissions.hpp"
#include "config/settings.hpp"

namespace corvane::config {

namespace {

shell::WindowConfig main_window() {
  shell::WindowConfig window;
  // Every grant in permissions() names this window label, so renaming it here alone would get
  // every page command refused.
  window.label = "main";
  window.create = true;
  window.url = "index.html";
  window.title = "Corvane";
  window.width = 800;
  window.height = 600;
  window.resizable = true;
  window.decorations = true;
  window.closable = true;
  window.visible = true;
  window.focus = true;
  window.maximized = false;
  window.fullscreen = false;
  window.javascript = true;
  window.private_browsing = false;
  window.devtools = true;
  return window;
}

}  // namespace

shell::result<shell::Context> build_app_context() {
  auto version = shell::Version::parse(VERSION);
  if (!version)
    return shell::fail(std::move(version.error()));

  shell::Context context;
  context.config.product_name = "Corvane";
  context.config.version = *version;
  // Names the data folder, as in ~/.local/share/com.corvane; a changed value would leave existing
  // profiles behind in the old one.
  context.config.identifier = "com.corvane";
  context.config.windows = {main_window()};
  context.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.icns", "icons/icon.ico"};
  // An empty setting leaves the list empty instead of holding one blank address.
  if (!UPDATER_ENDPOINT.empty()) {
    context.config.updater.endpoints = {std::string(UPDATER_ENDPOINT)};
  }
  context.config.updater.pubkey = std::string(UPDATER_PUBKEY);
  context.package = {"Corvane", *version};
  context.default_window_icon = window_icon();
  context.assets = embedded_files();
  context.permissions = permissions();
  return context;
}

}  // namespace corvane::config
