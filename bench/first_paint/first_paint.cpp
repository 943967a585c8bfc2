// Time from starting a program to the first paint of its page on screen: the moment a pixel
// of the window turns the page's background colour (#111714), read straight from the X server.
// Compares the real program, started with 0, 10 and 100 profiles in profiles.json, with a bare
// WebKitGTK window showing the same page, alternating them, each run with fresh data over caches
// kept warm per program, and prints the figures. For the program with profiles it also prints
// when the first card shows (a pixel inside it turns the card's colour; the profiles are logged
// out, so the card is red-100), which the bare window has no counterpart of.
// Usage: first_paint [runs, 30 by default: on a shared machine single runs spread over +-50 %]
// Run under an X server without a window manager (xvfb-run), so that windows open at the
// top-left corner.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned long page_colour = 0x111714;
constexpr int sample_x = 10;
constexpr int sample_y = 590;
// Inside the first card's padding, in the 800 x 600 window.
constexpr unsigned long card_colour = 0xFFE2E2;
constexpr int card_x = 40;
constexpr int card_y = 340;

unsigned long sample(Display* display, int x = sample_x, int y = sample_y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return 0;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Asks every mapped top-level window to close, as a window manager's close button does.
void close_all(Display* display) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count))
    return;
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom remove = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = children[i];
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(remove);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, children[i], False, NoEventMask, &event);
  }
  XFree(children);
  XFlush(display);
}

bool wait_exit(pid_t pid, std::chrono::seconds limit) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Program {
  std::string name;
  std::vector<std::string> args;  // {{data}} stands for the run's data folder
  int profiles = -1;              // written to profiles.json before the start; -1: none
  std::filesystem::path caches;   // cache and configuration, kept warm from run to run
  std::vector<double> times;
  std::vector<double> card_times;
};

// A profiles.json of `count` logged-out profiles whose folders lie in the data folder.
void write_profiles(const std::filesystem::path& data, int count) {
  const auto folder = data / "com.corvane";
  std::filesystem::create_directories(folder);
  std::string text = "[";
  for (int n = 0; n < count; ++n) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    text += n ? ",\n" : "\n";
    text += "  {\n    \"id\": \"" + std::string(id) + "\",\n    \"name\": \"Perfil " +
            std::to_string(n) + "\",\n    \"user_data_dir\": \"" +
            (folder / ("profile_" + std::to_string(n))).string() +
            "\",\n    \"unread\": false,\n    \"is_logged_in\": false,\n    \"number\": "
            "\"+34 600 000 000\",\n    \"muted\": false,\n    \"tags\": [],\n"
            "    \"last_notification_date\": null\n  }";
  }
  text += count ? "\n]" : "]";
  std::FILE* file = std::fopen((folder / "profiles.json").c_str(), "w");
  if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    std::cerr << "cannot write profiles.json\n";
    std::exit(1);
  }
  std::fclose(file);
}

struct Times {
  double paint = -1;  // ms to the page's first paint; negative when none came within 20 s
  double card = -1;   // ms to the first card, for a program started with profiles
};

// The engine's helper processes outlive the program by a moment and may still be writing.
void remove_folder(const std::filesystem::path& folder) {
  std::error_code error;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::filesystem::remove_all(folder, error);
    if (!error)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

Times one_run(Display* display, const Program& program) {
  // The screen must not show the colour already.
  for (auto until = Clock::now() + std::chrono::seconds(10);
       sample(display) == page_colour && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char pattern[] = "/tmp/first-paint-XXXXXX";
  std::filesystem::path folder = mkdtemp(pattern);
  for (const char* sub : {"tmp", "cache", "config"})
    std::filesystem::create_directory(folder / sub);
  if (program.profiles >= 0)
    write_profiles(folder, program.profiles);

  std::vector<std::string> args;
  for (const auto& arg : program.args)
    args.push_back(arg == "{{data}}" ? folder.string() : arg);
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Fresh data each run, as at a first start; everything written stays in our folders.
  std::vector<std::string> env_text = {"XDG_DATA_HOME=" + folder.string(),
                                       "TMPDIR=" + (folder / "tmp").string(),
                                       "XDG_CACHE_HOME=" + (program.caches / "cache").string(),
                                       "XDG_CONFIG_HOME=" + (program.caches / "config").string()};
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const char* name : {"XDG_DATA_HOME=", "TMPDIR=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME="}) {
      replaced = replaced || entry.rfind(name, 0) == 0;
    }
    if (!replaced)
      env_text.push_back(entry);
  }
  std::vector<char*> env;
  for (auto& entry : env_text)
    env.push_back(entry.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  auto start = Clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
    std::cerr << "cannot start " << argv[0] << "\n";
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);

  Times times;
  const bool cards = program.profiles > 0;
  for (auto until = start + std::chrono::seconds(20); Clock::now() < until;) {
    const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (times.paint < 0 && sample(display) == page_colour)
      times.paint = now;
    if (cards && times.card < 0 && sample(display, card_x, card_y) == card_colour)
      times.card = now;
    if (times.paint >= 0 && (!cards || times.card >= 0))
      break;
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }

  close_all(display);
  if (!wait_exit(pid, std::chrono::seconds(10))) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The engine's helper processes outlive the program by a moment and may still be writing.
  std::error_code error;
  for (int attempt = 0; attempt < 50 && (std::filesystem::remove_all(folder, error), error);
       ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return times;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 30;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::cerr << "first_paint: no X display; run it under xvfb-run\n";
    return 1;
  }
  std::vector<Program> programs = {
      {"corvane, 0 profiles", {CORVANE_BIN}, 0, {}, {}, {}},
      {"corvane, 10 profiles", {CORVANE_BIN}, 10, {}, {}, {}},
      {"corvane, 100 profiles", {CORVANE_BIN}, 100, {}, {}, {}},
      {"bare WebKitGTK window", {BARE_BIN, WEB_DIST, "{{data}}"}, -1, {}, {}, {}},
  };
  const Program& bare = programs.back();
  for (auto& program : programs) {
    char pattern[] = "/tmp/first-paint-caches-XXXXXX";
    program.caches = mkdtemp(pattern);
  }
  // One warm-up run each, not counted, then the two in turn, each going first every other time.
  for (auto& program : programs)
    one_run(display, program);
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      auto& program = programs[(i + static_cast<std::size_t>(run)) % programs.size()];
      Times times = one_run(display, program);
      if (times.paint < 0 || (program.profiles > 0 && times.card < 0)) {
        std::cerr << program.name << ": no first paint or no card within 20 s\n";
        return 1;
      }
      program.times.push_back(times.paint);
      if (program.profiles > 0)
        program.card_times.push_back(times.card);
    }
  }
  XCloseDisplay(display);
  for (const auto& program : programs)
    remove_folder(program.caches);

  std::printf("time from exec to the first paint of the page, %d runs each (ms)\n", runs);
  std::printf("%-24s %8s %8s %8s %8s %14s %12s\n", "", "median", "mean", "min", "max",
              "ratio to bare", "first card");
  for (const auto& p : programs) {
    double mean = std::accumulate(p.times.begin(), p.times.end(), 0.0) / double(p.times.size());
    std::printf("%-24s %8.1f %8.1f %8.1f %8.1f %14.3f", p.name.c_str(), median(p.times), mean,
                *std::min_element(p.times.begin(), p.times.end()),
                *std::max_element(p.times.begin(), p.times.end()),
                median(p.times) / median(bare.times));
    if (p.card_times.empty())
      std::printf(" %12s\n", "-");
    else
      std::printf(" %12.1f\n", median(p.card_times));
  }
  std::printf("ratio of medians at 100 profiles (corvane / bare): %.3f (target: at most 1.1)\n",
              median(programs[2].times) / median(bare.times));
  return 0;
}
