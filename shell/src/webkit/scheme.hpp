#pragma once

#include <webkit/webkit.h>

#include <string>
#include <string_view>

#include "shell/assets.hpp"

namespace shell::webkit {

// The shell's own scheme for the embedded files. A page served from it has the origin
// "corvane://localhost", the same at every start, so its storage is kept.
inline constexpr std::string_view asset_scheme = "corvane";
inline constexpr std::string_view asset_origin = "corvane://localhost";

// Whether an address is served from the embedded files.
bool is_asset_url(std::string_view url);

// The address at which a window's page is loaded: a relative one names an embedded file.
std::string page_url(std::string_view configured);

// Serves the table to the views marked with serve_assets_to(); secure and open to
// cross-origin requests. The table must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const Assets& assets);

// Lets the view load the embedded files. Only windows' own views are marked: a messaging
// page could otherwise take its view, or a frame of it, to the program's front-end.
void serve_assets_to(WebKitWebView* view);

}  // namespace shell::webkit
