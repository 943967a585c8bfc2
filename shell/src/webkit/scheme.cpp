/*
 * Answers page requests for the shell's own scheme out of the embedded asset table. A context is
 * registered once with the table, and each view that may read it is marked separately; the mark
 * sits on the view object, so the request callback, which gets only the table as its data, can
 * look it up. Marked views get the file or a 404, others an error without a response.
 */
#include "scheme.hpp"

#include <libsoup/soup.h>

#include "gobject.hpp"

namespace shell::webkit {

namespace {

// The body moves to a heap vector that the GBytes deletes with its last reference, because WebKit
// may read the stream after this function has returned.
void respond(WebKitURISchemeRequest* request, guint status, const char* reason,
             std::vector<std::uint8_t> body, const std::string& content_type) {
  auto* bytes_owner = new std::vector<std::uint8_t>(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      bytes_owner->data(), bytes_owner->size(),
      [](gpointer owner) { delete static_cast<std::vector<std::uint8_t>*>(owner); }, bytes_owner));
  auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // Pages read the type through fetch() as well, which sees only these headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

constexpr const char* served_key = "corvane-serve-assets";

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  // A request without a view is refused like one from an unmarked view, before the table is
  // consulted.
  if (view == nullptr || g_object_get_data(G_OBJECT(view), served_key) == nullptr) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                        "the embedded files are not served to this view");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto& assets = *static_cast<const Assets*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto answer = serve_asset(assets, path ? path : "");
  if (!answer) {
    std::string text = answer.error();
    respond(request, 404, "Not Found", std::vector<std::uint8_t>(text.begin(), text.end()),
            "text/plain");
    return;
  }
  respond(request, 200, "OK", std::move(answer->body), answer->content_type);
}

}  // namespace

// The colon must follow the scheme directly: "corvane:" matches, while "corvane" alone and
// "corvanes:" do not. The comparison is case-sensitive.
bool is_asset_url(std::string_view url) {
  return url.size() > asset_scheme.size() && url.substr(0, asset_scheme.size()) == asset_scheme &&
         url[asset_scheme.size()] == ':';
}

std::string page_url(std::string_view configured) {
  if (configured.find("://") != std::string_view::npos)
    return std::string(configured);
  if (!configured.empty() && configured.front() == '/')
    configured.remove_prefix(1);
  return std::string(asset_origin) + "/" + std::string(configured);
}

void serve_assets_to(WebKitWebView* view) {
  g_object_set_data(G_OBJECT(view), served_key, GINT_TO_POINTER(1));
}

void register_asset_scheme(WebKitWebContext* context, const Assets& assets) {
  std::string scheme(asset_scheme);
  // The table is passed by address with no destroy function; the const_cast only fits it through
  // gpointer, and on_request reads it as const again.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request,
                                         const_cast<Assets*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::webkit
