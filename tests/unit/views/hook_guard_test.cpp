// The hooks of a messaging view run inside the engine's callbacks: an exception there is one
// line on standard error, and the hook works again at the next event.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "lib/messaging_site.hpp"
#include "views.hpp"

namespace corvane::testing {
namespace {

// One hook to fire, with the error line it prints when sending fails and the events it sends once
// sending works.
struct HookCase {
  const char* name;
  std::function<void(const shell::WebviewOptions&, const shell::Webview&)> fire;
  std::string line;
  std::vector<std::string> events;  // what the next event sends
};

TEST(ViewHooks, AnExceptionIsOneLineAndTheNextEventWorks) {
  // The page-load case captures this by reference, so it has to outlive the table.
  const std::string address(lib::messaging_site().web_client_url);
  const HookCase cases[] = {
      {"title",
       [](const shell::WebviewOptions& hooks, const shell::Webview& view) {
         hooks.on_title_changed(view, "(1) Chats");
       },
       "title hook failed for p1: no listener\n",
       {"profile-updated", "title-changed"}},
      {"page load",
       [&](const shell::WebviewOptions& hooks, const shell::Webview& view) {
         hooks.on_page_load(view, address, shell::PageLoadEvent::finished);
       },
       "page-load hook failed for p1: no listener\n",
       {"webview-loaded"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dispatcher for each case, so that neither events nor the throwing listener carry over.
    Dispatcher d({profile("p1")});
    ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 0, 0, 10, 10)), "null");
    auto fake = d.fake.app->fake_webview("p1");
    // The options that the show command gave the view, so the hooks fired are the installed ones.
    const auto& hooks = fake->options();
    const shell::Webview view(fake, d.fake.handle);

    d.fake.app->on_emit([](const Emitted&) { throw std::runtime_error("no listener"); });
    ::testing::internal::CaptureStderr();
    c.fire(hooks, view);
    // One line even for the title hook, which sends two events when nothing throws.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);

    d.fake.app->on_emit({});
    // Events logged up to here, including those of the show, are skipped in the comparison below.
    const auto before = d.fake.app->events().size();
    c.fire(hooks, view);
    std::vector<std::string> sent;
    for (const auto& e : d.fake.app->events())
      sent.push_back(e.event);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.events);
  }
}

}  // namespace
}  // namespace corvane::testing
