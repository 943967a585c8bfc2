// The floor for the views benchmark: a bare WebKitGTK window whose page is the front-end, served
// from its build folder over a scheme registered the same way, with N views of one address laid
// over it, each with a network session of its own
// over its own folder (cookies on disk), shown and then hidden once loaded, as the program's
// views end up. Prints "ready" once every view has loaded.
// Usage: bare_views <front-end folder> <url> <count> <data folder>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../bare_pages.hpp"

namespace {

struct Views {
  int waiting = 0;
};

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED)
    return;
  gtk_widget_set_visible(GTK_WIDGET(view), false);
  auto* views = static_cast<Views*>(data);
  if (--views->waiting == 0) {
    std::printf("ready\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bare_views <front-end folder> <url> <count> <data folder>\n");
    return 2;
  }
  gtk_init();
  const std::string pages = argv[1];
  WebKitWebContext* context = bare_pages::context_serving(pages);
  const std::filesystem::path folder = argv[4];
  const int count = std::atoi(argv[3]);
  Views views{count};

  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* overlay = gtk_overlay_new();
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(bare_pages::place_top_left), nullptr);
  gtk_window_set_child(GTK_WINDOW(window), overlay);

  auto session_for = [&](const std::filesystem::path& dir, bool cookies) {
    WebKitNetworkSession* session = bare_pages::session_in(dir);
    if (cookies) {
      auto file = dir / "data" / "cookies.sqlite";
      webkit_cookie_manager_set_persistent_storage(
          webkit_network_session_get_cookie_manager(session), file.c_str(),
          WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    return session;
  };

  WebKitNetworkSession* main_session = session_for(folder / "main", false);
  GtkWidget* page = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "network-session", main_session, nullptr));
  gtk_overlay_set_child(GTK_OVERLAY(overlay), page);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(page), "corvane://localhost/index.html");

  for (int i = 0; i < count; ++i) {
    WebKitNetworkSession* session = session_for(folder / ("view_" + std::to_string(i)), true);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "network-session", session, nullptr));
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), &views);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[2]);
  }
  gtk_window_present(GTK_WINDOW(window));
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  g_main_loop_run(loop);
  return 0;
}
