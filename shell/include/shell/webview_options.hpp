#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace shell {

class Webview;

enum class PageLoadEvent { started, finished };

// Settings of a child browser view; anything not named here keeps the engine's default.
struct WebviewOptions {
  std::string label;
  std::string url;
  std::filesystem::path data_directory;  // cookies, storage and cache of this view alone
  std::string user_agent;                // empty: the engine's own
  std::function<void(const Webview&, const std::string& title)> on_title_changed;
  std::function<void(const Webview&, const std::string& url, PageLoadEvent)> on_page_load;
};

}  // namespace shell
