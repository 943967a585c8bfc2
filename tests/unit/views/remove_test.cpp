// Removing a profile against its view: the closed view is gone for the view commands, and a
// removal that lands while a show is creating or placing the view leaves no view, no record and
// no folder behind.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "views.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using shell::json;

std::vector<std::string> ids(const std::string& list) {
  std::vector<std::string> found;
  for (const auto& p : json::parse(list))
    found.push_back(p["id"]);
  return found;
}

// A folder with something in it, as the engine leaves one.
fs::path make_folder(const fs::path& folder) {
  fs::create_directories(folder / "data");
  std::ofstream(folder / "data" / "cookies.sqlite") << "session";
  return folder;
}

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

// Where in a show the removal lands: in a first show, or in a show of a view that exists.
enum class Moment {
  before_the_view_is_added,
  during_the_wait,
  while_the_view_is_placed,
  after_the_existing_view_is_found,
  while_the_existing_view_is_placed,
};

TEST(RemovedProfileView, ARemovalDuringAShowLeavesNoViewNoRecordAndNoFolder) {
  const std::pair<const char*, Moment> moments[] = {
      {"before the view is added", Moment::before_the_view_is_added},
      {"during the wait", Moment::during_the_wait},
      {"while the view is placed", Moment::while_the_view_is_placed},
      {"after the existing view is found", Moment::after_the_existing_view_is_found},
      {"while the existing view is placed", Moment::while_the_existing_view_is_placed},
  };
  for (const auto& [name, moment] : moments) {
    SCOPED_TRACE(name);
    Dispatcher d;
    const fs::path folder = d.fake.data_dir() / "profile_0";
    auto p1 = profile("p1");
    p1.user_data_dir = folder;
    auto other = profile("other");
    other.user_data_dir = make_folder(d.fake.data_dir() / "profile_1");
    d.app_state.lock_profiles().value().profiles() = {p1, other};
    if (moment != Moment::before_the_view_is_added)
      make_folder(folder);

    auto remove = [&] {
      auto list = d.send("remove_profile", json{{"id", "p1"}});
      ASSERT_TRUE(list) << list.error();
      EXPECT_EQ(ids(*list), std::vector<std::string>{"other"});
    };
    auto window = std::dynamic_pointer_cast<FakeWindow>(d.fake.app->window("main"));
    // The lookup moment comes once: the removal looks the view up as well.
    std::atomic<bool> armed = true;
    if (moment == Moment::before_the_view_is_added) {
      window->on_add([&] {
        remove();
        // The new view's network session makes the folder again.
        make_folder(folder);
      });
    }
    if (moment == Moment::after_the_existing_view_is_found) {
      ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 1, 1, 1, 1)), "null");
      d.fake.app->on_lookup([&](std::string_view label) {
        if (label == "p1" && armed.exchange(false))
          remove();
      });
    }
    if (moment == Moment::while_the_existing_view_is_placed) {
      ASSERT_EQ(d.send("show_webview_js_style", rect("p1", 1, 1, 1, 1)), "null");
      d.fake.app->fake_webview("p1")->on_call([&](const std::string& call) {
        if (call == "show")
          remove();
      });
    }

    auto answer = send_later(d, "show_webview_js_style", rect("p1", 10, 20, 300, 200));
    if (moment == Moment::during_the_wait) {
      ASSERT_TRUE(wait_for_record(d, "p1"));
      remove();
    }
    if (moment == Moment::while_the_view_is_placed) {
      auto view = wait_for_view(d, "p1");
      ASSERT_TRUE(view);
      view->on_call([&](const std::string& call) {
        if (call == "show")
          remove();
      });
    }
    auto answered = answer.get();
    ASSERT_FALSE(answered) << *answered;
    EXPECT_EQ(answered.error(), "Profile not found");

    auto made = d.fake.app->made_webviews("p1");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->closed());
    EXPECT_FALSE(d.fake.handle.get_webview("p1"));
    EXPECT_FALSE(placement(d, "p1"));
    EXPECT_EQ(ids(*d.send("get_profiles", json::object())), std::vector<std::string>{"other"});

    // The folder goes once the engine has let go of it; the other profile's stays.
    made[0]->release_files();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(other.user_data_dir / "data" / "cookies.sqlite"));
  }
}

// A body that throws, on the main thread (synchronous) or on a worker: its call is rejected
// with the exception's text, the lock it held is free again, and the next command runs.
TEST(RemovedProfileView, ACommandBodyThatThrowsIsARejectedCall) {
  Dispatcher d({profile("a"), profile("b")});
  ASSERT_EQ(d.send("show_webview_js_style", rect("a", 1, 1, 1, 1)), "null");
  d.fake.app->fake_webview("a")->on_close([] { throw std::runtime_error("the engine is gone"); });
  std::dynamic_pointer_cast<FakeWindow>(d.fake.app->window("main"))->on_add([] { throw 7; });

  auto removed = d.send("remove_profile", json{{"id", "a"}});
  ASSERT_FALSE(removed) << *removed;
  EXPECT_EQ(removed.error(), "the engine is gone");
  auto shown = d.send("show_webview_js_style", rect("b", 1, 1, 1, 1));
  ASSERT_FALSE(shown) << *shown;
  EXPECT_EQ(shown.error(), "an unknown exception");

  EXPECT_EQ(ids(*d.send("get_profiles", json::object())), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace corvane::testing
