#pragma once

#include <string>

#include "shell/webview.hpp"
#include "shell/webview_options.hpp"

namespace corvane::lib {

// The page-load hook of every messaging view, on the main thread: a load of an address that
// holds the service's domain anywhere sends "webview-loaded" with the view's label, when it
// starts and again when it finishes.
void on_profile_page_load(const shell::Webview& view, const std::string& url,
                          shell::PageLoadEvent event);

}  // namespace corvane::lib
