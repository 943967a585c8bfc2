/*
 * Calls on_profile_page_load directly with a range of addresses and checks whether
 * "webview-loaded" is sent with the view's label. The service domain counts wherever it stands in
 * the address, even in a path or query.
 */
#include <gtest/gtest.h>

#include "fake_shell.hpp"
#include "lib/hooks.hpp"
#include "lib/messaging_site.hpp"
#include "shell/webview.hpp"
#include "views.hpp"

namespace corvane::testing {
namespace {

TEST(PageLoadHook, TellsLoadsOfAddressesThatHoldTheServiceDomain) {
  const std::string domain(lib::messaging_site().service_domain);
  // The domain in capitals shows that the search is case-sensitive: that address is not told.
  std::string upper = domain;
  for (auto& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string url;
    bool told;
  };
  const Case cases[] = {
      {std::string(lib::messaging_site().web_client_url), true},
      {"https://web." + domain + "/chat?x=1#top", true},
      {"https://elsewhere.test/path/" + domain, true},
      {"https://elsewhere.test/?next=" + domain, true},
      {"https://elsewhere.test/", false},
      {"https://web." + upper + "/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Start and finish of a load are treated alike. Each gets its own fake shell, so exactly one
    // event is expected per call.
    for (auto event : {shell::PageLoadEvent::started, shell::PageLoadEvent::finished}) {
      FakeShell fake;
      shell::Webview view(fake.app->add_webview(labelled("p1")), fake.handle);
      lib::on_profile_page_load(view, c.url, event);
      const auto events = fake.app->events();
      if (!c.told) {
        EXPECT_TRUE(events.empty()) << c.url;
        continue;
      }
      ASSERT_EQ(events.size(), 1u) << c.url;
      EXPECT_EQ(events[0].event, "webview-loaded");
      EXPECT_EQ(events[0].payload, shell::json("p1"));
    }
  }
}

}  // namespace
}  // namespace corvane::testing
