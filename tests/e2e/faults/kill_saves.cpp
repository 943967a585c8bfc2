// SIGKILL in the middle of saves made from several threads, as the program makes them: login
// reports on worker threads and profile changes through ProfileService (one lock, one file),
// tag saves beside them and the unlocked load that remove_tag makes. After every kill both files
// must read back whole, without being set aside as unreadable.
// Prints "runs <n> intact <n>" and fails when they differ. Usage: kill_saves [rounds]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fake_shell.hpp"
#include "persistence/storage.hpp"
#include "services/profile_service.hpp"
#include "state/app_state.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

std::vector<data::Profile> seed_profiles(const fs::path& folder) {
  std::vector<data::Profile> list;
  for (int i = 0; i < 4; ++i) {
    data::Profile p;
    p.id = "0a0a0a0a-0000-4000-8000-00000000000" + std::to_string(i);
    p.name = "Cuenta " + std::to_string(i);
    p.user_data_dir = folder / ("profile_" + std::to_string(i));
    p.tags = {"t"};
    list.push_back(std::move(p));
  }
  return list;
}

std::vector<data::GlobalTag> tags(int count) {
  std::vector<data::GlobalTag> list;
  for (int i = 0; i < count; ++i)
    list.push_back(
        {"tag-" + std::to_string(i), "Etiqueta \xC3\xB1 " + std::to_string(i), "#123456"});
  return list;
}

// The child: saves from six threads until it is killed.
[[noreturn]] void save_forever(const shell::AppHandle& app, int ready) {
  state::AppState state(*persistence::load_profiles(app));
  services::ProfileService service{app, state};
  std::vector<std::thread> threads;
  std::atomic<int> started = 0;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&, i] {
      const std::string id = "0a0a0a0a-0000-4000-8000-00000000000" + std::to_string(i);
      ++started;
      for (bool in = true;; in = !in)
        (void)service.update_login_status(id, in);
    });
  }
  threads.emplace_back([&] {
    // Names of very different lengths, so that a torn file cannot pass for a whole one.
    auto list = *state.list_profiles();
    ++started;
    for (int n = 0;; ++n) {
      list[3].name = n % 2 ? std::string(20000, 'x') : "corto";
      (void)service.update_profile(list[3]);
    }
  });
  threads.emplace_back([&] {
    const auto big = tags(300);
    const auto small = tags(1);
    ++started;
    for (int n = 0;; ++n)
      (void)persistence::save_global_tags(app, n % 2 ? big : small);
  });
  threads.emplace_back([&] {
    ++started;
    for (;;)
      (void)persistence::load_profiles(app);
  });
  while (started < 6)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  (void)!::write(ready, "s", 1);
  for (;;)
    ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  testing::FakeShell shell;
  const auto folder = shell.data_dir();
  if (!persistence::save_profiles(shell.handle, seed_profiles(folder)) ||
      !persistence::save_global_tags(shell.handle, tags(1))) {
    std::fprintf(stderr, "cannot write the first files\n");
    return 1;
  }
  int intact = 0;
  int left_behind = 0;
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    if (::pipe(ready) != 0)
      return 1;
    const pid_t child = ::fork();
    if (child < 0)
      return 1;
    if (child == 0) {
      ::close(ready[0]);
      save_forever(shell.handle, ready[1]);
    }
    ::close(ready[1]);
    char started;
    if (::read(ready[0], &started, 1) != 1)
      return 1;
    ::close(ready[0]);
    // Kills spread over the first 60 ms of saving, so that they land in every step of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(100 + (round * 7919) % 60000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    auto profiles = persistence::load_profiles(shell.handle);
    auto global_tags = persistence::load_global_tags(shell.handle);
    bool whole = profiles && profiles->size() == 4 && global_tags &&
                 (global_tags->size() == 1 || global_tags->size() == 300);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".unreadable-") != std::string::npos)
        whole = false;
      if (name.ends_with(".tmp"))
        left.push_back(name);
    }
    if (whole) {
      ++intact;
    } else {
      std::fprintf(stderr, "round %d: a file does not read back whole\n", round);
    }
    // A killed save may leave its new file behind; it is not the file and is not read.
    for (const auto& name : left) {
      ++left_behind;
      fs::remove(folder / name);
    }
  }
  std::printf("runs %d intact %d (new files left behind by killed saves: %d)\n", rounds, intact,
              left_behind);
  return intact == rounds ? 0 : 1;
}
