#pragma once

// The dispatcher over the fake shell, with the three managed values registered as the setup
// hook registers them, and a way to wait for an answer from the runtime's threads.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_shell.hpp"
#include "lib/dispatch.hpp"
#include "services/profile_service.hpp"
#include "services/tag_service.hpp"
#include "state/app_state.hpp"

namespace corvane::testing {

inline const shell::Caller front_end{"main", "main", shell::PageKind::local};

class Dispatcher {
 public:
  explicit Dispatcher(std::vector<data::Profile> profiles = {}) : app_state(std::move(profiles)) {
    fake.app->add_window("main");
    fake.handle.manage(services::ProfileService{fake.handle, app_state});
    fake.handle.manage(services::TagService{fake.handle});
    fake.handle.manage(app_state);
  }

  // The answer: the result's JSON text, or the rejection text.
  shell::result<std::string> send(std::string command, std::variant<shell::json, shell::Bytes> args,
                                  const shell::Caller& caller = front_end) {
    auto answer = std::make_shared<Answer>();
    lib::dispatch_command(fake.handle,
                          shell::Invoke{std::move(command), std::move(args), caller,
                                        shell::Responder([answer](shell::result<std::string> r) {
                                          std::scoped_lock lock(answer->mutex);
                                          answer->value = std::move(r);
                                          answer->ready.notify_all();
                                        })});
    std::unique_lock lock(answer->mutex);
    if (!answer->ready.wait_for(lock, std::chrono::seconds(20),
                                [&] { return answer->value.has_value(); })) {
      ADD_FAILURE() << "no answer";
      return shell::fail("no answer");
    }
    return *answer->value;
  }

  FakeShell fake;
  state::AppState app_state;

 private:
  struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<shell::result<std::string>> value;
  };
};

}  // namespace corvane::testing
