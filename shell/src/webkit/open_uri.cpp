#include <gio/gio.h>

#include "gobject.hpp"
#include "shell/opener.hpp"

namespace shell {

namespace {

// GIO picks the desktop's default handler for the address's scheme (mimeapps.list) and
// starts it without waiting for it; the answer comes back on the main loop.
void launch_default(const std::string& uri, std::function<void(result<void>)> done) {
  auto* pending = new std::function<void(result<void>)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* outcome, gpointer data) {
        std::unique_ptr<std::function<void(result<void>)>> finish(
            static_cast<std::function<void(result<void>)>*>(data));
        GError* raw = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(outcome, &raw)) {
          webkit::GErrorPtr error(raw);
          (*finish)(fail(std::string("failed to open the address: ") + error->message));
          return;
        }
        (*finish)({});
      },
      pending);
}

}  // namespace

std::unique_ptr<Plugin> opener_plugin() {
  return opener_plugin(&launch_default);
}

}  // namespace shell
