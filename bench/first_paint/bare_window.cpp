// The baseline of the first-paint benchmark: a bare WebKitGTK window of the same size showing
// the same page from the front-end's build folder, read from disk as it is asked for, over a
// scheme registered the same way. Usage: first_paint_bare <front-end folder> <data folder>
#include <webkit/webkit.h>

#include <string>

#include "../bare_pages.hpp"

namespace {

void on_toplevels(GListModel* toplevels, guint, guint, guint, gpointer loop) {
  if (g_list_model_get_n_items(toplevels) == 0)
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    g_printerr("usage: first_paint_bare <front-end folder> <data folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::string data = std::string(argv[2]) + "/data";
  std::string cache = std::string(argv[2]) + "/cache";
  gtk_init();

  WebKitWebContext* context = bare_pages::context_serving(folder);
  WebKitNetworkSession* session = webkit_network_session_new(data.c_str(), cache.c_str());
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "network-session", session, nullptr));

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "corvane://localhost/index.html");
  gtk_window_present(GTK_WINDOW(window));

  GMainLoop* loop = g_main_loop_new(nullptr, false);
  g_signal_connect(gtk_window_get_toplevels(), "items-changed", G_CALLBACK(&on_toplevels), loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(session);
  g_object_unref(context);
  return 0;
}
