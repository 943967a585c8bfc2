#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "fake_shell.hpp"
#include "lib/tasks.hpp"
#include "services/login_script.hpp"
#include "views.hpp"

// The watcher never ends by itself; the tests stop the runtime under it, as the program's end
// does, and its frames stay behind. Only what the watcher's own frames hold goes unreported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:corvane::lib::watch_login_status\n";
}

namespace corvane::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The watcher over the fake shell, with every probe's time from the watcher's start.
struct Watcher {
  FakeShell fake;
  state::AppState app_state;
  std::mutex mutex;
  std::vector<std::pair<std::string, milliseconds>> probes;
  Clock::time_point started;

  explicit Watcher(std::vector<data::Profile> profiles) : app_state(std::move(profiles)) {}

  std::shared_ptr<FakeWebview> view(const std::string& id) {
    auto view = fake.app->add_webview(labelled(id));
    view->on_eval([this, id](const std::string& script) {
      EXPECT_EQ(script, services::fill_login_status_script(id));
      std::scoped_lock lock(mutex);
      probes.emplace_back(id, std::chrono::duration_cast<milliseconds>(Clock::now() - started));
    });
    return view;
  }

  void run_for(milliseconds time) {
    started = Clock::now();
    fake.handle.spawn(lib::watch_login_status(fake.handle, app_state, {fake.handle, app_state}));
    std::this_thread::sleep_for(time);
    // The task never ends by itself; the runtime stops under it, as at the program's end.
    fake.handle.downgrade().lock()->runtime.stop();
  }
};

// Three profiles, the second without a view: a pass is 1 s, then 250 ms after each profile.
TEST(LoginWatcher, ProbesEveryOpenViewInListOrderOnItsTimers) {
  Watcher w({profile("p1"), profile("p2"), profile("p3")});
  w.fake.app->add_window("main");
  w.view("p1");
  w.view("p3")->fail_with("the event loop has ended", "eval");
  w.view("zz");  // a view whose label no profile has is never probed
  ::testing::internal::CaptureStderr();
  w.run_for(milliseconds(3100));
  const auto errors = ::testing::internal::GetCapturedStderr();

  std::scoped_lock lock(w.mutex);
  ASSERT_EQ(w.probes.size(), 2u);
  EXPECT_EQ(w.probes[0].first, "p1");
  EXPECT_EQ(w.probes[1].first, "p1");
  // Nothing in the first second; the next pass after three 250 ms waits and one more second.
  EXPECT_GE(w.probes[0].second, milliseconds(1000));
  EXPECT_LT(w.probes[0].second, milliseconds(1200));
  EXPECT_GE(w.probes[1].second - w.probes[0].second, milliseconds(1750));
  // The refused probe (at 1.5 s; the next one would come at 3.25 s) is told, and the pass goes on.
  EXPECT_EQ(errors, "Error checking login status for profile p3: the event loop has ended\n");
}

TEST(LoginWatcher, SkipsThePassWithoutTheMainWindow) {
  Watcher w({profile("p1")});
  w.view("p1");
  w.run_for(milliseconds(1500));
  std::scoped_lock lock(w.mutex);
  EXPECT_TRUE(w.probes.empty());
}

}  // namespace
}  // namespace corvane::testing
