#pragma once

#include <string>

#include "shell/app_handle.hpp"
#include "shell/invoke.hpp"
#include "shell/result.hpp"
#include "shell/runtime.hpp"

namespace corvane::lib {

// What a command answers: its result as JSON text, or the error text for the page.
using Answer = shell::result<std::string>;

// Each reads its arguments in the order the command table gives and stops at the first one
// that cannot be read; the body runs only when all were read.

// On the main thread.
Answer get_profiles(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer add_profile(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer update_profile(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer remove_profile(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer get_tags(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer add_tag(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer update_tag(const shell::AppHandle& app, const shell::Invoke& invoke);
Answer remove_tag(const shell::AppHandle& app, const shell::Invoke& invoke);

// As tasks on the runtime's worker threads.
shell::Awaitable<Answer> show_webview_js_style(const shell::AppHandle& app,
                                               const shell::Invoke& invoke);
shell::Awaitable<Answer> hide_webview(const shell::AppHandle& app, const shell::Invoke& invoke);
shell::Awaitable<Answer> hide_all_webviews_js_style(const shell::AppHandle& app,
                                                    const shell::Invoke& invoke);
shell::Awaitable<Answer> update_login_status(const shell::AppHandle& app,
                                             const shell::Invoke& invoke);
shell::Awaitable<Answer> detect_login_status(const shell::AppHandle& app,
                                             const shell::Invoke& invoke);

}  // namespace corvane::lib
