// Time from starting a program to the first paint of its page on screen: the moment a pixel
// of the window turns the page's background colour (#111714), read straight from the X server.
// Compares the real program with a bare WebKitGTK window showing the same page, alternating
// them, each run with fresh data (a first start) over caches kept warm per program, and prints
// the figures. Usage: first_paint [runs] Run under an X server without a window manager (xvfb-run),
// so that windows open at the top-left corner.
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

unsigned long sample(Display* display) {
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), sample_x, sample_y, 1, 1, AllPlanes, ZPixmap);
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
  std::filesystem::path caches;   // cache and configuration, kept warm from run to run
  std::vector<double> times;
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

// Milliseconds from the start of the process to the first paint, or a negative number when
// no paint came within 20 s.
double one_run(Display* display, const Program& program) {
  // The screen must not show the colour already.
  for (auto until = Clock::now() + std::chrono::seconds(10);
       sample(display) == page_colour && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char pattern[] = "/tmp/first-paint-XXXXXX";
  std::filesystem::path folder = mkdtemp(pattern);
  for (const char* sub : {"tmp", "cache", "config"})
    std::filesystem::create_directory(folder / sub);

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

  double elapsed = -1;
  for (auto until = start + std::chrono::seconds(20); Clock::now() < until;) {
    if (sample(display) == page_colour) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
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
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::cerr << "first_paint: no X display; run it under xvfb-run\n";
    return 1;
  }
  std::vector<Program> programs = {
      {"corvane", {CORVANE_BIN}, {}, {}},
      {"bare WebKitGTK window", {BARE_BIN, WEB_DIST, "{{data}}"}, {}, {}},
  };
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
      double ms = one_run(display, program);
      if (ms < 0) {
        std::cerr << program.name << ": no first paint within 20 s\n";
        return 1;
      }
      program.times.push_back(ms);
    }
  }
  XCloseDisplay(display);
  for (const auto& program : programs)
    remove_folder(program.caches);

  std::printf("time to first paint, %d runs each (ms)\n", runs);
  std::printf("%-24s %8s %8s %8s %8s\n", "", "median", "mean", "min", "max");
  for (const auto& p : programs) {
    double mean = std::accumulate(p.times.begin(), p.times.end(), 0.0) / double(p.times.size());
    std::printf("%-24s %8.1f %8.1f %8.1f %8.1f\n", p.name.c_str(), median(p.times), mean,
                *std::min_element(p.times.begin(), p.times.end()),
                *std::max_element(p.times.begin(), p.times.end()));
  }
  std::printf("ratio of medians (corvane / bare): %.3f (target: at most 1.1)\n",
              median(programs[0].times) / median(programs[1].times));
  return 0;
}
