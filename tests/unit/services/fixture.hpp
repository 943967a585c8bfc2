#pragma once

// A profile service over the fake shell, with its files in a fresh temporary folder.

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "persistence/storage.hpp"
#include "services/profile_service.hpp"
#include "shell/webview.hpp"
#include "state/app_state.hpp"

namespace corvane::services::testing {

namespace fs = std::filesystem;
using corvane::testing::FakeWebview;

inline data::Profile profile(std::string id, fs::path folder) {
  data::Profile p;
  p.id = std::move(id);
  p.name = "Cuenta " + p.id;
  p.user_data_dir = std::move(folder);
  return p;
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

inline std::vector<std::string> ids_of(const std::vector<data::Profile>& profiles) {
  std::vector<std::string> ids;
  for (const auto& p : profiles)
    ids.push_back(p.id);
  return ids;
}

class ProfileServiceTest : public ::testing::Test {
 protected:
  corvane::testing::FakeShell shell;
  state::AppState app_state{{}};
  ProfileService service{shell.handle, app_state};

  fs::path data_dir() const { return shell.data_dir(); }
  fs::path profiles_file() const { return data_dir() / "profiles.json"; }

  // The list in memory and on disk, as start-up leaves them.
  void seed(std::vector<data::Profile> profiles) {
    ASSERT_TRUE(persistence::save_profiles(shell.handle, profiles));
    app_state.lock_profiles().value().profiles() = std::move(profiles);
  }
  std::vector<data::Profile> in_memory() const { return app_state.list_profiles().value(); }
  std::vector<data::Profile> on_disk() const {
    return persistence::load_profiles(shell.handle).value();
  }
  // A folder in the file's place: every later save of the list fails.
  void block_profiles_file() {
    fs::remove(profiles_file());
    fs::create_directories(profiles_file() / "inside");
  }

  // A messaging view of the main window, labelled with the profile id.
  std::shared_ptr<FakeWebview> open_view(const std::string& id) {
    if (!shell.app->window("main"))
      shell.app->add_window("main");
    shell::WebviewOptions options;
    options.label = id;
    return shell.app->add_webview(std::move(options));
  }
  shell::Webview view(const std::string& id) const { return *shell.handle.get_webview(id); }

  // A folder with something in it, as the engine leaves one.
  static fs::path make_folder(const fs::path& folder) {
    fs::create_directories(folder / "Local Storage");
    std::ofstream(folder / "Local Storage" / "leveldb") << "session";
    return folder;
  }
};

// Sets the local time zone for one test; the one before comes back afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ"))
      old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Standard error of one call.
template <class Body>
std::string stderr_of(Body&& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace corvane::services::testing
