#include "child_view.hpp"

#include <system_error>

#include "main_queue.hpp"
#include "page_bridge.hpp"
#include "release_watch.hpp"
#include "shell/webview.hpp"
#include "view_overlay.hpp"

namespace shell::webkit {

namespace {

namespace fs = std::filesystem;

// Cookies are kept on disk, so that an account stays logged in from one start to the next.
result<GObjectPtr<WebKitNetworkSession>> persistent_session(const fs::path& folder) {
  const auto data = folder / "data";
  const auto cache = folder / "cache";
  std::error_code error;
  fs::create_directories(data, error);
  if (error)
    return fail("cannot create the data folder " + data.string() + ": " + error.message());
  auto session = GObjectPtr<WebKitNetworkSession>::adopt(
      webkit_network_session_new(data.c_str(), cache.c_str()));
  const auto cookies = data / "cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_network_session_get_cookie_manager(session.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

}  // namespace

ChildView::ChildView(WebviewOptions options, Parts parts)
    : options_(std::move(options)), parts_(std::move(parts)) {}

ChildView::~ChildView() {
  if (view_)
    g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (parts_.queue->on_main_thread() || (!view_ && !session_ && !parts_.bridge))
    return;
  // A view never torn down whose last handle a worker drops: its engine objects end on the
  // main loop all the same, or are left to the ending process once the loop has ended.
  struct Leftovers {
    GObjectPtr<WebKitNetworkSession> session;
    GObjectPtr<WebKitWebView> view;
    std::shared_ptr<PageBridge> bridge;
  };
  auto* leftovers = new Leftovers{std::move(session_), std::move(view_), std::move(parts_.bridge)};
  (void)parts_.queue->post([leftovers] { delete leftovers; });
}

result<std::shared_ptr<ChildView>> ChildView::create(WebviewOptions options,
                                                     LogicalPosition position, LogicalSize size,
                                                     Parts parts) {
  auto overlay = parts.overlay.lock();
  if (!overlay)
    return fail("the window has closed");
  auto session = persistent_session(options.data_directory);
  if (!session)
    return fail(std::move(session.error()));
  std::shared_ptr<ChildView> self(new ChildView(std::move(options), std::move(parts)));
  self->session_ = std::move(*session);

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  if (!self->options_.user_agent.empty())
    webkit_settings_set_user_agent(settings.get(), self->options_.user_agent.c_str());
  self->view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->parts_.web_context, "network-session",
                   self->session_.get(), "settings", settings.get(), "user-content-manager",
                   self->parts_.bridge->content_manager(), nullptr)));
  self->parts_.bridge->attach(self->view_.get());
  g_signal_connect(self->view_.get(), "notify::title", G_CALLBACK(&ChildView::on_title),
                   self.get());
  g_signal_connect(self->view_.get(), "load-changed", G_CALLBACK(&ChildView::on_load), self.get());
  overlay->add(GTK_WIDGET(self->view_.get()), position, size);
  webkit_web_view_load_uri(self->view_.get(), self->options_.url.c_str());
  return self;
}

result<void> ChildView::later(std::function<void(ChildView&)> job) {
  std::weak_ptr<ChildView> weak = weak_from_this();
  if (!parts_.queue->post([weak, job = std::move(job)] {
        if (auto self = weak.lock(); self && self->view_)
          job(*self);
      })) {
    return fail("the event loop has ended");
  }
  return {};
}

result<void> ChildView::set_position(LogicalPosition position) {
  return later([position](ChildView& self) {
    if (auto overlay = self.parts_.overlay.lock())
      overlay->place(GTK_WIDGET(self.view_.get()), position);
  });
}

result<void> ChildView::set_size(LogicalSize size) {
  return later([size](ChildView& self) {
    if (auto overlay = self.parts_.overlay.lock())
      overlay->resize(GTK_WIDGET(self.view_.get()), size);
  });
}

result<void> ChildView::show() {
  return later([](ChildView& self) { gtk_widget_set_visible(GTK_WIDGET(self.view_.get()), true); });
}

result<void> ChildView::hide() {
  return later(
      [](ChildView& self) { gtk_widget_set_visible(GTK_WIDGET(self.view_.get()), false); });
}

result<void> ChildView::set_focus() {
  return later([](ChildView& self) { gtk_widget_grab_focus(GTK_WIDGET(self.view_.get())); });
}

result<void> ChildView::eval(std::string script) {
  // In the bridge's world: the login script reaches the bridge there, out of the page's reach.
  return later(
      [script = std::move(script)](ChildView& self) { self.parts_.bridge->evaluate(script); });
}

result<void> ChildView::close(std::function<void()> on_released) {
  auto self = shared_from_this();
  if (parts_.unregister)
    parts_.unregister(*this);
  const bool watched = on_released && parts_.releases;
  if (watched)
    parts_.releases->expect();
  if (!parts_.queue->post([self, watched, on_released = std::move(on_released)]() mutable {
        if (self->view_)
          self->tear_down();
        if (watched)
          self->parts_.releases->watch(self->options_.data_directory, std::move(on_released));
        else if (on_released)
          watch_release(self->options_.data_directory, std::move(on_released));
      })) {
    if (watched)
      parts_.releases->cancel();
    return fail("the event loop has ended");
  }
  return {};
}

void ChildView::release() {
  if (view_)
    tear_down();
}

void ChildView::tear_down() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (auto overlay = parts_.overlay.lock())
    overlay->remove(GTK_WIDGET(view_.get()));
  if (parts_.page_closed)
    parts_.page_closed(*this);
  // The engine keeps an idle page's process for reuse, and with it the network session and its
  // open files; a process ended here keeps nothing. The page, and with the last references the
  // session and its storage, end here.
  webkit_web_view_terminate_web_process(view_.get());
  // The bridge holds the web view too: it goes here, on the main thread, so that a handle that
  // a worker drops later holds no engine object.
  parts_.bridge.reset();
  view_.reset();
  session_.reset();
}

std::optional<shell::Webview> ChildView::handle() {
  auto app = AppHandle::upgrade(parts_.app);
  if (!app)
    return std::nullopt;
  return shell::Webview(shared_from_this(), std::move(*app));
}

void ChildView::on_title(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<ChildView*>(data);
  if (!self->options_.on_title_changed)
    return;
  auto view = self->handle();
  if (!view)
    return;
  const char* title = webkit_web_view_get_title(self->view_.get());
  self->options_.on_title_changed(*view, title ? title : "");
}

void ChildView::on_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<ChildView*>(data);
  if (!self->options_.on_page_load ||
      (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED)) {
    return;
  }
  auto view = self->handle();
  if (!view)
    return;
  const char* uri = webkit_web_view_get_uri(self->view_.get());
  self->options_.on_page_load(
      *view, uri ? uri : "",
      event == WEBKIT_LOAD_STARTED ? PageLoadEvent::started : PageLoadEvent::finished);
}

}  // namespace shell::webkit
