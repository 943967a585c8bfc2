/*
 * Sends the hide commands through a Dispatcher and checks three things: the answer, the calls that
 * reached the fake view, and the stored placement. Views are usually opened with the show command
 * first, which creates both the view and its record; other tests add one without the other. Hiding
 * one view works from its label, while hiding all goes by the records.
 */
#include <gtest/gtest.h>

#include "views.hpp"

namespace corvane::testing {
namespace {

using shell::json;
using state::WebviewPlacement;

// What one hide adds to a view's call log, in this order.
const std::vector<std::string> hidden = {"hide", "position -2000,-2000"};

TEST(HideWebview, HidesMovesOffScreenAndKeepsTheRectangleAsNotShown) {
  Dispatcher d({profile("p1")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 10, 20, 30, 40)), "null");
  auto view = d.fake.app->fake_webview("p1");
  const auto before = view->calls();

  EXPECT_EQ(d.send("hide_webview", json{{"id", "p1"}}), "null");
  // The log already holds the calls made by the show, so the hide must add exactly these two after
  // them and nothing else.
  auto expected = before;
  expected.insert(expected.end(), hidden.begin(), hidden.end());
  EXPECT_EQ(view->calls(), expected);
  EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{10, 20, 30, 40, false}));
}

TEST(HideWebview, WritesNoRecordWhereThereWasNone) {
  Dispatcher d({profile("p1")});
  // Never opened: nothing to hide.
  EXPECT_EQ(d.send("hide_webview", json{{"id", "p1"}}), "null");
  EXPECT_FALSE(placement(d, "p1"));
  // A view without a record is hidden and moved all the same.
  auto view = d.fake.app->add_webview(labelled("p1"));
  EXPECT_EQ(d.send("hide_webview", json{{"id", "p1"}}), "null");
  EXPECT_EQ(view->calls(), hidden);
  EXPECT_FALSE(placement(d, "p1"));
}

TEST(HideWebview, AFailingShellStepIsIgnored) {
  Dispatcher d({profile("p1")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 1, 2, 3, 4)), "null");
  // From here on the fake view reports failures. Both commands must still answer "null", and the
  // record must still change to not shown with its rectangle kept.
  d.fake.app->fake_webview("p1")->fail_with("gone");
  EXPECT_EQ(d.send("hide_webview", json{{"id", "p1"}}), "null");
  EXPECT_EQ(d.send("hide_all_webviews_js_style", json::object()), "null");
  EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{1, 2, 3, 4, false}));
}

TEST(HideAllWebviews, HidesEveryRecordedViewThatExists) {
  Dispatcher d({profile("a"), profile("b")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("a", 1, 1, 10, 10)), "null");
  ASSERT_EQ(d.send("show_webview_js_style", rect("b", 2, 2, 20, 20)), "null");
  // A record whose label has no view, the opposite of the view without a record added next. Hiding
  // all needs both halves.
  ASSERT_TRUE(d.app_state.set_placement("stale", {5, 5, 5, 5, true}));
  auto unrecorded = d.fake.app->add_webview(labelled("unrecorded"));
  auto a = d.fake.app->fake_webview("a");
  auto b = d.fake.app->fake_webview("b");
  const auto a_before = a->calls();
  const auto b_before = b->calls();

  EXPECT_EQ(d.send("hide_all_webviews_js_style", json::object()), "null");
  // Returns the calls logged from the given position on, which must not lie beyond the end of the
  // log.
  auto tail = [](std::vector<std::string> calls, std::size_t from) {
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end());
  };
  EXPECT_EQ(tail(a->calls(), a_before.size()), hidden);
  EXPECT_EQ(tail(b->calls(), b_before.size()), hidden);
  EXPECT_EQ(placement(d, "a"), (WebviewPlacement{1, 1, 10, 10, false}));
  EXPECT_EQ(placement(d, "b"), (WebviewPlacement{2, 2, 20, 20, false}));
  // A label without a view keeps its record; a view without a record is left alone.
  EXPECT_EQ(placement(d, "stale"), (WebviewPlacement{5, 5, 5, 5, true}));
  EXPECT_TRUE(unrecorded->calls().empty());
}

}  // namespace
}  // namespace corvane::testing
