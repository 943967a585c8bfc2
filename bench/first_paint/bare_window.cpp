// The baseline of the first-paint benchmark: a bare WebKitGTK window of the same size showing
// the same page from the front-end's build folder, read from disk as it is asked for, over a
// scheme registered the same way. Usage: first_paint_bare <front-end folder> <data folder>
#include <webkit/webkit.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string folder;

const char* type_of(const std::string& path) {
  auto ends = [&](const char* suffix) {
    std::string s(suffix);
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".html"))
    return "text/html";
  if (ends(".js"))
    return "text/javascript";
  if (ends(".css"))
    return "text/css";
  if (ends(".svg"))
    return "image/svg+xml";
  if (ends(".mp3"))
    return "audio/mpeg";
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/")
    path = "/index.html";
  std::ifstream in(folder + path, std::ios::binary);
  if (!in) {
    path = "/index.html";
    in.open(folder + path, std::ios::binary);
  }
  auto* body =
      new std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer b) { delete static_cast<std::string*>(b); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   type_of(path));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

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
  folder = argv[1];
  std::string data = std::string(argv[2]) + "/data";
  std::string cache = std::string(argv[2]) + "/cache";
  gtk_init();

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "corvane", &serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "corvane");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "corvane");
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
