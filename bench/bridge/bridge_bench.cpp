// The program as it ships, with 1,000 stored profiles and one plugin more, whose page script
// times get_profiles against a bare echo through the same bridge and prints the figures.
// Usage: bridge_bench [profiles]  (under an X server)
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench_plugin.hpp"
#include "data/json_writer.hpp"
#include "lib/run.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<corvane::data::Profile> profiles(std::size_t count) {
  std::vector<corvane::data::Profile> list;
  for (std::size_t i = 0; i < count; ++i) {
    corvane::data::Profile p;
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%08zx", i % 0x100000000);
    p.id = std::string(prefix) + "-1c2d-4e3f-8a4b-5c6d7e8f9a0b";
    p.name = "Cuenta " + std::to_string(i);
    p.user_data_dir = "/home/user/.local/share/com.corvane/profiles/" + p.id;
    p.unread = i % 3 == 0;
    p.is_logged_in = i % 2 == 0;
    if (i % 2)
      p.number = "+34 600 000 " + std::to_string(i % 1000);
    p.tags = {"6f1d2c3b-4a5e-4f60-9b7a-8c9d0e1f2a3b"};
    p.last_notification_date = "2024-05-01T10:00:00.123456789+02:00";
    list.push_back(std::move(p));
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000;
  char pattern[] = "/tmp/corvane-bridge-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::cerr << "cannot make a scratch folder\n";
    return 1;
  }
  const fs::path scratch = pattern;
  // Nothing of the engine's or the program's lands outside the scratch folder.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
    fs::create_directories(scratch / name);
    setenv(name, (scratch / name).c_str(), 1);
  }
  const fs::path folder = scratch / "XDG_DATA_HOME" / "com.corvane";
  fs::create_directories(folder);
  const auto stored = profiles(count);
  std::ofstream(folder / "profiles.json", std::ios::binary)
      << *corvane::data::serialize_profiles(stored, corvane::data::JsonForm::pretty);

  auto builder = corvane::lib::assemble();
  builder.plugin(corvane::bench::bench_plugin(
      scratch, *corvane::data::serialize_profiles(stored, corvane::data::JsonForm::compact)));
  corvane::lib::run_with(std::move(builder), [](shell::Context& context) {
    context.permissions.grants.push_back(
        {.commands = {"shell:bench.*"}, .windows = {"main"}, .webviews = {"main"}, .local = true});
  });
}
