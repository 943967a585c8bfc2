// Removing a profile against its view: the closed view is gone for the view commands.

#include <gtest/gtest.h>

#include "views.hpp"

namespace corvane::testing {
namespace {

using shell::json;

TEST(RemovedProfileView, IsNoLongerFoundByItsLabelAndTheViewCommandsLeaveItAlone) {
  Dispatcher d({profile("a"), profile("b")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("a", 1, 2, 3, 4)), "null");
  auto a = d.fake.app->fake_webview("a");
  ASSERT_TRUE(a);

  auto list = d.send("remove_profile", json{{"id", "a"}});
  ASSERT_TRUE(list) << list.error();
  EXPECT_TRUE(a->closed());
  EXPECT_FALSE(d.fake.handle.get_webview("a"));
  const auto calls = a->calls();

  EXPECT_EQ(d.send("hide_webview", json{{"id", "a"}}), "null");
  EXPECT_EQ(d.send("show_webview_js_style", rect("b", 5, 5, 5, 5)), "null");
  EXPECT_EQ(d.send("hide_all_webviews_js_style", json::object()), "null");
  EXPECT_EQ(a->calls(), calls);
  EXPECT_FALSE(placement(d, "a"));
}

}  // namespace
}  // namespace corvane::testing
