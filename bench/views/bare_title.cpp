// The floor for the title benchmark: a bare WebKitGTK window of the program's size whose page is
// the front-end (served from its build folder, without the bridge, so it shows no card), with one
// view of the test site laid over it. On every title change of that view it does what any program
// must to tell the page about it durably: rewrites the same profiles.json bytes (new file, fsync,
// rename, fsync of the folder) and then evaluates one script in the page, which hands the page's
// `window.__onTitle` an event like the program's. Prints "ready" once the view has loaded.
// Usage: bare_title <front-end folder> <url> <data folder> <profiles.json to rewrite>
#include <fcntl.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../bare_pages.hpp"

namespace {

namespace fs = std::filesystem;

struct Floor {
  WebKitWebView* page = nullptr;
  fs::path file;
  std::string bytes;
};

bool write_all(int fd, const std::string& text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n <= 0)
      return false;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// What a durable rewrite of a file costs at the least.
void save(const Floor& floor) {
  const fs::path temporary = floor.file.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || !write_all(fd, floor.bytes) || ::fsync(fd) != 0) {
    std::perror("bare_title: write");
    std::exit(1);
  }
  ::close(fd);
  if (::rename(temporary.c_str(), floor.file.c_str()) != 0) {
    std::perror("bare_title: rename");
    std::exit(1);
  }
  const int folder = ::open(floor.file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

void on_title(GObject* view, GParamSpec*, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  save(*floor);
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
  // The title travels as a string literal; the bench's titles hold no quote or backslash.
  std::string script =
      "window.__onTitle && window.__onTitle({\"event\":\"title\",\"id\":1,"
      "\"payload\":\"";
  script += title ? title : "";
  script += "\"})";
  webkit_web_view_evaluate_javascript(floor->page, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED)
    return;
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bare_title <front-end folder> <url> <data folder> <file>\n");
    return 2;
  }
  gtk_init();
  const std::string pages = argv[1];
  const fs::path folder = argv[3];
  Floor floor;
  floor.file = argv[4];
  std::ifstream in(floor.file, std::ios::binary);
  floor.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

  WebKitWebContext* context = bare_pages::context_serving(pages);

  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* overlay = gtk_overlay_new();
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(bare_pages::place_top_left), nullptr);
  gtk_window_set_child(GTK_WINDOW(window), overlay);

  GtkWidget* page =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session",
                              bare_pages::session_in(folder / "main"), nullptr));
  floor.page = WEBKIT_WEB_VIEW(page);
  gtk_overlay_set_child(GTK_OVERLAY(overlay), page);
  webkit_web_view_load_uri(floor.page, "corvane://localhost/index.html");

  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session",
                              bare_pages::session_in(folder / "view"), nullptr));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &floor);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[2]);

  gtk_window_present(GTK_WINDOW(window));
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  g_main_loop_run(loop);
  return 0;
}
