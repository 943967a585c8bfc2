/*
 * Checks the show_webview_js_style command over a fake shell by comparing two things: the calls a
 * fake view has logged and the placement held in the app state. Every test builds its own
 * Dispatcher, so no views or records carry over between tests. A first show makes the view
 * off-screen, records it, waits, and only then places it. Tests that must act inside that wait
 * send the command with send_later, block in wait_for_record, and then read the future. Shows of
 * an existing view go straight through d.send.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>

#include "lib/hooks.hpp"
#include "lib/messaging_site.hpp"
#include "lib/user_agents.hpp"
#include "services/profile_service.hpp"
#include "views.hpp"

namespace corvane::testing {
namespace {

using shell::json;
using state::WebviewPlacement;
using Clock = std::chrono::steady_clock;

// What a new view logs before any placing step; it matches the first record, {-1000, -1000, 50,
// 50, false}.
const std::vector<std::string> creation = {"position -1000,-1000", "size 50x50"};

// The four placing steps in their required order, in the log's own text: placed("10,20",
// "300x200") starts with "position 10,20", then "size 300x200". Checks that expect four placements
// count one per step.
std::vector<std::string> placed(const std::string& position, const std::string& size) {
  return {"position " + position, "size " + size, "show", "focus"};
}

// The first list is taken by value, so a saved log passed in stays as it was and can be compared
// again.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ShowWebview, FirstShowCreatesTheViewOffScreenWaitsThenPlacesIt) {
  Dispatcher d({profile("p1")});
  const auto started = Clock::now();
  auto answer = send_later(d, "show_webview_js_style", rect("p1", 10, 20, 300, 200));

  auto view = wait_for_record(d, "p1");
  ASSERT_TRUE(view);
  // While it waits, the record says where the view was made, not shown; the placing steps see
  // the same record, which turns to the requested rectangle only after the last of them.
  std::vector<WebviewPlacement> seen;
  // The hook has to be set while the command still waits, or the first placing steps would go
  // unseen. The record already exists by then, so dereferencing it is valid.
  view->on_call([&](const std::string&) { seen.push_back(*placement(d, "p1")); });
  // Getting the answer also means the command has ended, so nothing appends to `seen` when it is
  // read below.
  EXPECT_EQ(answer.get(), "null");
  // Only a lower bound is checked: `started` was taken before the send, so a slow machine can
  // lengthen the time but not fail the test.
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(100));

  const WebviewPlacement made{-1000, -1000, 50, 50, false};
  EXPECT_EQ(seen, std::vector<WebviewPlacement>(4, made));
  EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{10, 20, 300, 200, true}));
  EXPECT_EQ(view->calls(), concat(creation, placed("10,20", "300x200")));

  const auto& options = view->options();
  EXPECT_EQ(options.label, "p1");
  EXPECT_EQ(options.url, lib::messaging_site().web_client_url);
  EXPECT_EQ(options.data_directory, "/data/p1");
  // The agent is drawn at random, so the test can ask only that it is one from the list.
  EXPECT_NE(std::find(lib::USER_AGENTS.begin(), lib::USER_AGENTS.end(), options.user_agent),
            lib::USER_AGENTS.end());
  EXPECT_TRUE(options.on_title_changed);
  EXPECT_TRUE(options.on_page_load);
}

TEST(ShowWebview, ASecondShowRecordsTheRectangleBeforePlacingAndDoesNotWait) {
  Dispatcher d({profile("p1")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 0, 0, 10, 10)), "null");
  auto view = d.fake.app->fake_webview("p1");
  const auto agent = view->options().user_agent;

  std::vector<WebviewPlacement> seen;
  view->on_call([&](const std::string&) { seen.push_back(*placement(d, "p1")); });
  const auto started = Clock::now();
  EXPECT_EQ(d.send("show_webview_js_style", rect("p1", 5, 6, 70, 80)), "null");
  // A first show takes at least 100 ms, so finishing sooner shows that the wait was skipped.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));

  const WebviewPlacement requested{5, 6, 70, 80, true};
  // The reverse of a first show: the record holds the new rectangle, marked shown, before the
  // first of the four steps runs.
  EXPECT_EQ(seen, std::vector<WebviewPlacement>(4, requested));
  EXPECT_EQ(view->calls(),
            concat(concat(creation, placed("0,0", "10x10")), placed("5,6", "70x80")));
  EXPECT_EQ(d.fake.app->fake_webview("p1"), view);
  EXPECT_EQ(view->options().user_agent, agent);
}

TEST(ShowWebview, ShowingAnotherProfileHidesTheShownViewWhereItStands) {
  Dispatcher d({profile("a"), profile("b"), profile("gone")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("a", 1, 2, 3, 4)), "null");
  // A record whose view no longer exists is skipped.
  ASSERT_TRUE(d.app_state.set_placement("gone", {7, 7, 7, 7, true}));
  auto a = d.fake.app->fake_webview("a");
  const auto before = a->calls();

  ASSERT_EQ(d.send("show_webview_js_style", rect("b", 9, 9, 9, 9)), "null");
  // Switching profiles adds only "hide"; unlike hide_webview, it does not move the view
  // off-screen. The record below keeps its rectangle and its shown flag too.
  EXPECT_EQ(a->calls(), concat(before, {"hide"}));
  EXPECT_EQ(placement(d, "a"), (WebviewPlacement{1, 2, 3, 4, true}));
  EXPECT_EQ(placement(d, "gone"), (WebviewPlacement{7, 7, 7, 7, true}));

  // Showing it again creates a new view for the stale record and overwrites it.
  ASSERT_EQ(d.send("show_webview_js_style", rect("gone", 5, 5, 5, 5)), "null");
  EXPECT_EQ(placement(d, "gone"), (WebviewPlacement{5, 5, 5, 5, true}));
}

// Fractions, negatives and zero pass without rounding or clamping, even as a size. The values have
// exact binary forms, so comparing doubles for equality is sound.
TEST(ShowWebview, NumbersReachTheShellAndTheRecordUnchanged) {
  Dispatcher d({profile("p1")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 10.25, -3.5, 0, -1)), "null");
  EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{10.25, -3.5, 0, -1, true}));
  EXPECT_EQ(d.fake.app->fake_webview("p1")->calls(),
            concat(creation, placed("10.25,-3.5", "0x-1")));
}

TEST(ShowWebview, NoProfileOrNoMainWindowChangesNothing) {
  {
    Dispatcher d({profile("a")});
    ASSERT_EQ(d.send("show_webview_js_style", rect("a", 0, 0, 1, 1)), "null");
    auto a = d.fake.app->fake_webview("a");
    const auto calls = a->calls();
    // Ids are compared byte for byte.
    EXPECT_EQ(d.send("show_webview_js_style", rect("A", 0, 0, 1, 1)).error(), "Profile not found");
    // The unknown id is refused before other views are hidden, so "a" gains no "hide".
    EXPECT_EQ(a->calls(), calls);
    EXPECT_FALSE(placement(d, "A"));
  }
  {
    Dispatcher d({profile("a")});
    ASSERT_EQ(d.send("show_webview_js_style", rect("a", 1, 1, 1, 1)), "null");
    auto a = d.fake.app->fake_webview("a");
    const auto calls = a->calls();
    d.fake.app->remove_window("main");
    EXPECT_EQ(d.send("show_webview_js_style", rect("a", 2, 2, 2, 2)).error(),
              "Main window not found");
    // Without the main window a show is an error, but both hide commands answer "null" and touch
    // neither view nor record.
    EXPECT_EQ(d.send("hide_webview", json{{"id", "a"}}), "null");
    EXPECT_EQ(d.send("hide_all_webviews_js_style", json::object()), "null");
    EXPECT_EQ(a->calls(), calls);
    EXPECT_EQ(placement(d, "a"), (WebviewPlacement{1, 1, 1, 1, true}));
  }
}

// One row for each placing step: the step made to fail, the answer on each path, and the calls
// logged before it.
struct StepFailure {
  std::string call;
  std::string existing;  // the answer when the view exists
  std::string created;   // the answer right after creating it
  // The failing call itself is not logged, so the "size" row expects only "position 4,4".
  std::vector<std::string> done;
};

// The first failing step answers with its prefix and the shell's text; later ones don't run.
TEST(ShowWebview, AFailingStepAnswersItsPrefixAndStopsThere) {
  const StepFailure cases[] = {
      {"position", "Error positioning: gone", "Error final positioning: gone", {}},
      {"size", "Error sizing: gone", "Error final sizing: gone", {"position 4,4"}},
      {"show", "Error showing: gone", "Error final showing: gone", {"position 4,4", "size 4x4"}},
      {"focus",
       "Error focusing: gone",
       "Error final focusing: gone",
       {"position 4,4", "size 4x4", "show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    {
      Dispatcher d({profile("p1")});
      ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 1, 1, 1, 1)), "null");
      auto view = d.fake.app->fake_webview("p1");
      const auto before = view->calls();
      view->fail_with("gone", c.call);
      EXPECT_EQ(d.send("show_webview_js_style", rect("p1", 4, 4, 4, 4)).error(), c.existing);
      EXPECT_EQ(view->calls(), concat(before, c.done));
      // For an existing view the record is written before the first step, so it keeps the new
      // rectangle although placing failed.
      EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{4, 4, 4, 4, true}));
    }
    {
      Dispatcher d({profile("p1")});
      auto answer = send_later(d, "show_webview_js_style", rect("p1", 4, 4, 4, 4));
      auto view = wait_for_record(d, "p1");
      ASSERT_TRUE(view);
      // Set during the wait, after the creation calls, so the failure meets a placing step.
      view->fail_with("gone", c.call);
      EXPECT_EQ(answer.get().error(), c.created);
      EXPECT_EQ(view->calls(), concat(creation, c.done));
      // For a new view the record changes only after the last step, so a failure leaves it
      // off-screen and not shown.
      EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{-1000, -1000, 50, 50, false}));
    }
  }
}

TEST(ShowWebview, AFailedCreationLeavesNoViewAndNoRecord) {
  Dispatcher d({profile("a"), profile("b")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("a", 1, 1, 1, 1)), "null");
  std::dynamic_pointer_cast<FakeWindow>(d.fake.app->window("main"))->fail_add_with("no room");
  EXPECT_EQ(d.send("show_webview_js_style", rect("b", 2, 2, 2, 2)).error(),
            "Error creating webview: no room");
  EXPECT_FALSE(d.fake.app->fake_webview("b"));
  EXPECT_FALSE(placement(d, "b"));
  // The shown view is hidden before the new one is added, so "a" stays hidden even though "b" was
  // never made.
  EXPECT_EQ(d.fake.app->fake_webview("a")->calls().back(), "hide");
}

// Two first openings at once both try to add the view; the shell refuses the second.
TEST(ShowWebview, OverlappingFirstShowsCreateOneView) {
  Dispatcher d({profile("p1")});
  // Both calls have looked for the view, found none, and come to add it.
  std::latch both(2);
  // Holds each call inside the add until the other arrives. Without it one call could finish first
  // and the other would find the view, so both would answer "null".
  std::dynamic_pointer_cast<FakeWindow>(d.fake.app->window("main"))->on_add([&] {
    both.arrive_and_wait();
  });
  auto first = send_later(d, "show_webview_js_style", rect("p1", 1, 1, 1, 1));
  auto second = send_later(d, "show_webview_js_style", rect("p1", 2, 2, 2, 2));
  std::vector<shell::result<std::string>> answers{first.get(), second.get()};
  const auto created = std::count(answers.begin(), answers.end(), "null");
  EXPECT_EQ(created, 1);
  for (const auto& answer : answers) {
    if (!answer) {
      EXPECT_EQ(answer.error(), "Error creating webview: a webview with label `p1` already exists");
    }
  }
  // Either call may win, so the rectangle could be 1,1 or 2,2; only the shown flag is certain.
  EXPECT_TRUE(placement(d, "p1")->is_shown);
}

// A hide that comes during the wait is undone by the placing steps after it.
TEST(ShowWebview, AHideDuringTheWaitIsUndone) {
  Dispatcher d({profile("p1")});
  auto answer = send_later(d, "show_webview_js_style", rect("p1", 3, 3, 30, 30));
  auto view = wait_for_record(d, "p1");
  ASSERT_TRUE(view);
  // This is answered while the show is still waiting, which is why its two calls stand between
  // creation and placing in the log.
  EXPECT_EQ(d.send("hide_webview", json{{"id", "p1"}}), "null");
  EXPECT_EQ(answer.get(), "null");
  EXPECT_EQ(view->calls(),
            concat(concat(creation, {"hide", "position -2000,-2000"}), placed("3,3", "30x30")));
  EXPECT_EQ(placement(d, "p1"), (WebviewPlacement{3, 3, 30, 30, true}));
}

}  // namespace
}  // namespace corvane::testing
