// Saving and loading profiles.json beside the floor of what any save or load must cost: the
// same bytes written durably (write + fsync + rename + fsync of the folder), and the same text
// parsed into a plain nlohmann value. Aims: save within 1.5x of the durable write (see
// BM_SaveAgainstFloor), load within 2x of the DOM parse.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/json_reader.hpp"
#include "data/json_writer.hpp"
#include "persistence/storage.hpp"
#include "shell/app_handle.hpp"

namespace {

namespace fs = std::filesystem;
using corvane::data::Profile;

// Only the path service is needed.
class BenchApp : public shell::backend::App {
 public:
  explicit BenchApp(fs::path folder) : folder_(std::move(folder)) {}
  shell::result<fs::path> app_data_dir() const override { return folder_; }
  std::shared_ptr<shell::backend::Window> window(std::string_view) const override {
    return nullptr;
  }
  std::shared_ptr<shell::backend::Webview> webview(std::string_view) const override {
    return nullptr;
  }
  shell::result<void> emit(std::string_view, const shell::json&) override { return {}; }
  [[noreturn]] void restart() override { std::abort(); }

 private:
  fs::path folder_;
};

// One temporary application-data folder per list size, removed at exit.
struct Folder {
  explicit Folder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("corvane-bench-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    root = pattern;
    app = shell::make_app_handle(std::make_shared<BenchApp>(root / name));
  }
  ~Folder() { fs::remove_all(root); }
  fs::path root;
  std::optional<shell::AppHandle> app;
};

std::vector<Profile> profiles(std::int64_t count) {
  std::vector<Profile> list;
  for (std::int64_t i = 0; i < count; ++i) {
    Profile p;
    p.id = "8f14e45f-ceea-467f-a0e6-" + std::to_string(100000000000 + i);
    p.name = "Cuenta " + std::to_string(i);
    p.user_data_dir = "/home/ana/.local/share/com.corvane/profiles/" + p.id;
    p.unread = i % 2 == 0;
    p.number = "+34 600 000 " + std::to_string(i % 1000);
    p.tags = {"0b8c2f8e-3d8a-4c1b-9f3e-0a6d1c2b3e4f", "5d41402a-bc4b-4a76-b971-9d911017c592"};
    p.last_notification_date = "2026-12-17T20:15:00.123456+01:00";
    list.push_back(std::move(p));
  }
  return list;
}

const std::vector<Profile>& cached_profiles(std::int64_t count) {
  static std::map<std::int64_t, std::vector<Profile>> cache;
  auto [it, added] = cache.try_emplace(count);
  if (added)
    it->second = profiles(count);
  return it->second;
}

void BM_SaveProfiles(benchmark::State& state) {
  const auto& list = cached_profiles(state.range(0));
  Folder folder("com.corvane");
  for (auto _ : state) {
    if (!corvane::persistence::save_profiles(*folder.app, list))
      state.SkipWithError("save");
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(
          corvane::data::serialize_profiles(list, corvane::data::JsonForm::pretty)->size()));
}

// What any durable replacement of the file must do with the same bytes: write a new file,
// fsync it, rename it over the old one and fsync the folder, so that the rename itself survives
// a power cut. No save can cost less.
bool durable_write(const fs::path& folder, const std::string& text) {
  const fs::path temporary = folder / ".profiles.json.tmp";
  const fs::path target = folder / "profiles.json";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), target.c_str()) != 0)
    return false;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return false;
  const bool synced = ::fsync(dir) == 0;
  ::close(dir);
  return synced;
}

std::string pretty_text(std::int64_t count) {
  return corvane::data::serialize_profiles(cached_profiles(count), corvane::data::JsonForm::pretty)
      .value();
}

void BM_PlainWriteFsyncRename(benchmark::State& state) {
  const std::string text = pretty_text(state.range(0));
  Folder folder("com.corvane");
  const fs::path target = folder.root / "com.corvane";
  fs::create_directories(target);
  for (auto _ : state) {
    if (!durable_write(target, text))
      state.SkipWithError("write");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

// The target's figure: a save and the floor above, taken in turns in one loop so that both
// meet the same disk and the same neighbours. Counters: the median of each in milliseconds
// and their ratio (aim: at most 1.5).
void BM_SaveAgainstFloor(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const auto& list = cached_profiles(state.range(0));
  const std::string text = pretty_text(state.range(0));
  Folder saved("com.corvane");
  Folder plain("com.corvane");
  const fs::path plain_folder = plain.root / "com.corvane";
  fs::create_directories(plain_folder);
  std::vector<double> save_ms;
  std::vector<double> floor_ms;
  for (auto _ : state) {
    const auto start = clock::now();
    if (!corvane::persistence::save_profiles(*saved.app, list))
      state.SkipWithError("save");
    const auto between = clock::now();
    if (!durable_write(plain_folder, text))
      state.SkipWithError("write");
    const auto end = clock::now();
    save_ms.push_back(std::chrono::duration<double, std::milli>(between - start).count());
    floor_ms.push_back(std::chrono::duration<double, std::milli>(end - between).count());
  }
  auto median = [](std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
  };
  if (save_ms.empty())
    return;
  const double save = median(save_ms);
  const double floor = median(floor_ms);
  state.counters["save_ms"] = save;
  state.counters["floor_ms"] = floor;
  state.counters["ratio"] = save / floor;
}

// The in-memory half of a save.
void BM_SerializeProfiles(benchmark::State& state) {
  const auto& list = cached_profiles(state.range(0));
  for (auto _ : state) {
    auto text = corvane::data::serialize_profiles(list, corvane::data::JsonForm::pretty);
    benchmark::DoNotOptimize(text);
  }
}

void BM_LoadProfiles(benchmark::State& state) {
  const auto& list = cached_profiles(state.range(0));
  Folder folder("com.corvane");
  if (!corvane::persistence::save_profiles(*folder.app, list))
    state.SkipWithError("save");
  for (auto _ : state) {
    auto loaded = corvane::persistence::load_profiles(*folder.app);
    if (!loaded || loaded->size() != list.size())
      state.SkipWithError("load");
    benchmark::DoNotOptimize(loaded);
  }
}

void BM_ParseProfilesInMemory(benchmark::State& state) {
  const std::string text = pretty_text(state.range(0));
  for (auto _ : state) {
    auto parsed = corvane::data::parse_profiles(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_NlohmannDomParse(benchmark::State& state) {
  const std::string text = pretty_text(state.range(0));
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

}  // namespace

// The machine's noise only ever adds time, so the fastest repetition is reported beside the
// mean and median (run with --benchmark_repetitions=N).
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

#define STORAGE_BENCHMARK(name)       \
  BENCHMARK(name)                     \
      ->Arg(1000)                     \
      ->Arg(10000)                    \
      ->Unit(benchmark::kMillisecond) \
      ->ComputeStatistics("min", fastest)

STORAGE_BENCHMARK(BM_SaveProfiles);
STORAGE_BENCHMARK(BM_PlainWriteFsyncRename);
STORAGE_BENCHMARK(BM_SaveAgainstFloor);
STORAGE_BENCHMARK(BM_SerializeProfiles);
STORAGE_BENCHMARK(BM_LoadProfiles);
STORAGE_BENCHMARK(BM_ParseProfilesInMemory);
STORAGE_BENCHMARK(BM_NlohmannDomParse);
