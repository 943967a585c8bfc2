// What the bare WebKitGTK floors of the benchmarks share: the front-end's build folder served over
// the corvane scheme, registered the way the program registers its own (secure, CORS-enabled),
// each file read from disk as it is asked for; a path with no file gets index.html.
#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bare_pages {

inline const char* type_of(const std::string& path) {
  auto ends = [&](const char* suffix) { return path.ends_with(suffix); };
  return ends(".html")  ? "text/html"
         : ends(".js")  ? "text/javascript"
         : ends(".css") ? "text/css"
         : ends(".svg") ? "image/svg+xml"
         : ends(".mp3") ? "audio/mpeg"
                        : "application/octet-stream";
}

// `folder` is the std::string given to context_serving().
inline void serve(WebKitURISchemeRequest* request, gpointer folder) {
  const std::string& root = *static_cast<const std::string*>(folder);
  std::string path = webkit_uri_scheme_request_get_path(request);
  std::ifstream in(root + path, std::ios::binary);
  if (path.empty() || path == "/" || !in) {
    path = "/index.html";
    in = std::ifstream(root + path, std::ios::binary);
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

// A new web context whose corvane scheme serves `folder`, which must outlive it.
inline WebKitWebContext* context_serving(const std::string& folder) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "corvane", &serve,
                                         const_cast<std::string*>(&folder), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "corvane");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "corvane");
  return context;
}

// A network session that keeps its data and cache under `dir`.
inline WebKitNetworkSession* session_in(const std::filesystem::path& dir) {
  const auto data = (dir / "data").string();
  const auto cache = (dir / "cache").string();
  std::filesystem::create_directories(data);
  return webkit_network_session_new(data.c_str(), cache.c_str());
}

// The overlay's "get-child-position": every view at the top left, 400 x 300.
inline gboolean place_top_left(GtkOverlay*, GtkWidget*, GdkRectangle* rectangle, gpointer) {
  *rectangle = {0, 0, 400, 300};
  return TRUE;
}

}  // namespace bare_pages
