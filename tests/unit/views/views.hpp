#pragma once

// The view commands through the dispatcher over the fake shell, with profiles whose views the
// tests open and watch.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "dispatcher.hpp"

namespace corvane::testing {

inline data::Profile profile(const std::string& id) {
  data::Profile p;
  p.id = id;
  p.name = id;
  p.user_data_dir = "/data/" + id;
  return p;
}

inline shell::WebviewOptions labelled(const std::string& label) {
  shell::WebviewOptions options;
  options.label = label;
  return options;
}

inline shell::json rect(const std::string& id, double x, double y, double width, double height) {
  return {{"id", id}, {"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

inline std::optional<state::WebviewPlacement> placement(const Dispatcher& d,
                                                        const std::string& id) {
  return *d.app_state.get_placement(id);
}

// The view the fake shell made for `id`, once a command has made it.
inline std::shared_ptr<FakeWebview> wait_for_view(const Dispatcher& d, const std::string& id) {
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < until;) {
    if (auto view = d.fake.app->fake_webview(id))
      return view;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ADD_FAILURE() << "no view " << id;
  return nullptr;
}

// The view the fake shell made for `id`, once the command has recorded its creation (so the
// view's creation calls are done).
inline std::shared_ptr<FakeWebview> wait_for_record(const Dispatcher& d, const std::string& id) {
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < until;) {
    if (placement(d, id))
      return d.fake.app->fake_webview(id);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ADD_FAILURE() << "no record " << id;
  return nullptr;
}

// A command sent on a thread of its own, for what happens while it runs.
inline std::future<shell::result<std::string>> send_later(Dispatcher& d, std::string command,
                                                          shell::json args) {
  return std::async(std::launch::async, [&d, command = std::move(command), args = std::move(args)] {
    return d.send(command, args);
  });
}

}  // namespace corvane::testing
