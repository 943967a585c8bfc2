#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gobject.hpp"
#include "shell/invoke.hpp"

namespace shell::webkit {

class MainQueue;

// The bridge of one view: its own user content manager (so that a message names the view it
// came from), the bridge and the plugins' page scripts in the top frame at document start,
// and the message channel whose answers go back on the main thread. Made, used and dropped
// on the main thread.
class PageBridge {
 public:
  struct Setup {
    std::string view;    // the view's label
    std::string window;  // the label of the window that holds it
    // The script world of the bridge and the plugins' scripts; empty: the page's own. In a
    // named world the page's scripts cannot reach them.
    std::string world;
    std::vector<std::string> page_scripts;
  };
  struct Host {
    std::shared_ptr<MainQueue> queue;
    std::function<void(Invoke)> handle;       // on the main thread
    std::function<void()> document_replaced;  // the page navigated or reloaded
  };

  PageBridge(Setup setup, Host host);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // For the view that is made with it; then attach() that view, before it loads anything.
  WebKitUserContentManager* content_manager() const { return manager_.get(); }
  void attach(WebKitWebView* view);

  const std::string& view_label() const { return setup_.view; }
  // In the bridge's world of the view's current page; the result is dropped.
  void evaluate(const std::string& script) const;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);
  const char* world() const { return setup_.world.empty() ? nullptr : setup_.world.c_str(); }

  Setup setup_;
  Host host_;
  std::string token_;
  GObjectPtr<WebKitUserContentManager> manager_;
  GObjectPtr<WebKitWebView> view_;
  // The kind of the page committed last; none is remote.
  PageKind committed_ = PageKind::remote;
};

}  // namespace shell::webkit
