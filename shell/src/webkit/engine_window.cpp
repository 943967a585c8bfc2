/*
 * Builds a top-level window in one pass on the main thread: session and settings first, then the
 * web view with its bridge, then the GTK window with the view inside an overlay, and last the page
 * load and the showing. The finished object holds references to these parts until release() drops
 * them, which must also happen on the main thread. After that only the label and the child-making
 * callback remain, so the handle itself can end anywhere.
 */
#include "engine_window.hpp"

#include "scheme.hpp"

namespace shell::webkit {

namespace {

GObjectPtr<WebKitNetworkSession> network_session(const WindowConfig& config,
                                                 const std::filesystem::path& folder) {
  // A private window returns before the folder is used, so its session writes no data or cache
  // there.
  if (config.private_browsing) {
    return GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
  }
  auto data = (folder / "data").string();
  auto cache = (folder / "cache").string();
  return GObjectPtr<WebKitNetworkSession>::adopt(
      webkit_network_session_new(data.c_str(), cache.c_str()));
}

GObjectPtr<WebKitSettings> view_settings(const WindowConfig& config) {
#ifdef NDEBUG
  const bool debug_build = false;
#else
  const bool debug_build = true;
#endif
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), config.javascript);
  // Both must hold: with NDEBUG defined, `devtools` set to true still leaves the tools off.
  webkit_settings_set_enable_developer_extras(settings.get(), config.devtools && debug_build);
  // An empty setting keeps WebKit's default user agent.
  if (!config.user_agent.empty()) {
    webkit_settings_set_user_agent(settings.get(), config.user_agent.c_str());
  }
  return settings;
}

}  // namespace

result<std::shared_ptr<EngineWindow>> EngineWindow::create(const WindowConfig& config,
                                                           const Parts& parts) {
  std::shared_ptr<EngineWindow> self(new EngineWindow(config.label));

  auto session = network_session(config, parts.data_folder);
  auto settings = view_settings(config);
  // The context, session and content manager can be set only during construction, hence
  // g_object_new with properties instead of setters. The view keeps its own reference to the
  // session, so the local one may end with this function.
  self->view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.web_context, "network-session",
                   session.get(), "settings", settings.get(), "user-content-manager",
                   parts.bridge->content_manager(), nullptr)));
  serve_assets_to(self->view_.get());
  self->bridge_ = parts.bridge;
  self->add_child_ = parts.add_child;
  // Attached before the load below, so that the bridge is in place when the page starts.
  self->bridge_->attach(self->view_.get());

  // GTK owns the first reference to a new toplevel, so this takes another. It keeps the pointer
  // valid for the engine's comparison after GTK has dropped the window.
  self->window_ = GObjectPtr<GtkWindow>::share(GTK_WINDOW(gtk_window_new()));
  GtkWindow* window = self->window_.get();
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  self->overlay_ = std::make_shared<ViewOverlay>(GTK_WIDGET(self->view_.get()));
  gtk_window_set_child(window, self->overlay_->widget());
  if (config.maximized)
    gtk_window_maximize(window);
  if (config.fullscreen)
    gtk_window_fullscreen(window);

  std::string url = page_url(config.url);
  webkit_web_view_load_uri(self->view_.get(), url.c_str());
  // A window that stays hidden is still in GTK's list of toplevels, so the engine doesn't take it
  // for closed. Presenting also asks for the focus; making it visible merely shows it.
  if (config.visible) {
    if (config.focus) {
      gtk_window_present(window);
    } else {
      gtk_widget_set_visible(GTK_WIDGET(window), true);
    }
  }
  return self;
}

// Resetting an empty pointer does nothing, so a second call is harmless.
void EngineWindow::release() {
  overlay_.reset();
  bridge_.reset();
  view_.reset();
  window_.reset();
}

// Still callable after release(): the engine looks the window up by label and answers with an
// error if it has gone.
result<std::shared_ptr<backend::Webview>> EngineWindow::add_child(WebviewOptions options,
                                                                  LogicalPosition position,
                                                                  LogicalSize size) {
  // Set at creation and never changed, so any thread may call it.
  return add_child_(std::move(options), position, size);
}

}  // namespace shell::webkit
