// Every command a page can send, through the permission table, the shell's own commands and
// the program's dispatcher, from the front-end's page and from the other pages. An input is up
// to four calls separated by 0xFF (a byte no JSON text holds); each call is
//   [command] [caller] [payload kind] [JSON text of the arguments]
// Promises checked: every call is answered exactly once; a refused call, and a call whose
// arguments cannot be read, changes nothing; only the front-end's page reaches more than the
// login report, and that only for its own profile; the link opener starts nothing outside
// its scope.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "config/permissions.hpp"
#include "data/json_writer.hpp"
#include "event_commands.hpp"
#include "event_hub.hpp"
#include "fake_shell.hpp"
#include "lib/dispatch.hpp"
#include "services/profile_service.hpp"
#include "services/tag_service.hpp"
#include "shell/commands.hpp"
#include "shell/context.hpp"
#include "shell/opener.hpp"
#include "state/app_state.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// A call's first byte picks by position, modulo 20: byte 23 gives entry 3, remove_profile. Moving
// or inserting an entry changes what stored inputs mean. The last entry differs from the first
// only in its capital letter.
constexpr std::array<std::string_view, 20> kCommands{
    "get_profiles",
    "add_profile",
    "update_profile",
    "remove_profile",
    "get_tags",
    "add_tag",
    "update_tag",
    "remove_tag",
    "show_webview_js_style",
    "hide_webview",
    "hide_all_webviews_js_style",
    "update_login_status",
    "detect_login_status",
    "shell:event.listen",
    "shell:event.unlisten",
    "shell:event.emit",
    "shell:opener.open_url",
    "shell:opener.open_path",
    "get_profile_user_data_dir",
    "Get_profiles",
};

constexpr std::string_view kProfileA = "0b7c2a5e-4f1d-4c3b-9a8e-1f2d3c4b5a60";
constexpr std::string_view kProfileB = "7d9e8f1a-2b3c-4d5e-8f60-718293a4b5c6";
// Profile A carries this tag in the seed, so remove_tag refuses it until an earlier call has taken
// it off A or removed A.
constexpr std::string_view kTag = "5a4b3c2d-1e0f-4a9b-8c7d-6e5f4a3b2c1d";

const std::array<shell::Caller, 5> kCallers{{
    {"main", "main", shell::PageKind::local},                   // the front-end's page
    {std::string(kProfileA), "main", shell::PageKind::remote},  // profile A's messaging page
    {std::string(kProfileA), "main", shell::PageKind::local},   // ... showing a local address
    {"main", "main", shell::PageKind::remote},  // the main view, navigated to a remote site
    {"main", "other", shell::PageKind::local},  // a window that is not `main`
}};

bool front_end(const shell::Caller& caller) {
  return caller.webview == "main" && caller.window == "main" &&
         caller.page == shell::PageKind::local;
}

// A file that cannot be opened reads as an empty string, so a seeded file that disappears during a
// call shows as a difference between snapshots.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a call without effect must leave equal: both files byte for byte, the list in memory, and
// two counters. The counters are not set back between inputs, so only the difference between two
// snapshots means anything.
struct Snapshot {
  std::string profiles_file;
  std::string tags_file;
  std::vector<data::Profile> profiles;
  std::size_t launched = 0;
  std::size_t sent = 0;
  bool operator==(const Snapshot&) const = default;
};

class World {
 public:
  World() {
    fake_.app->add_window("main");
    const auto dir = fake_.data_dir();
    seed_ = {
        {std::string(kProfileA),
         "A",
         dir / "profile_0",
         false,
         false,
         "+34 600",
         false,
         {std::string(kTag)},
         std::nullopt},
        {std::string(kProfileB),
         "B",
         dir / "profile_1",
         true,
         true,
         std::nullopt,
         true,
         {},
         "2026-01-02T03:04:05+01:00"},
    };
    state_.emplace(seed_);
    fake_.handle.manage(services::ProfileService{fake_.handle, *state_});
    fake_.handle.manage(services::TagService{fake_.handle});
    fake_.handle.manage(*state_);
    // Starts no real program: the address is only recorded. Recording comes before done reports
    // success, so the snapshot taken after the answer already counts it.
    opener_ = shell::opener_plugin([this](const std::string& uri, auto done) {
      std::scoped_lock lock(mutex_);
      launched_.push_back(uri);
      done({});
    });
    shell::Context context;
    context.permissions = config::permissions();
    if (!opener_->initialize(fake_.handle, context))
      fuzz::broken("the link opener does not start");
  }

  // Every input starts from the same two profiles, one tag, their files and folders.
  void reset() {
    const auto dir = fake_.data_dir();
    fs::create_directories(dir / "profile_0");
    fs::create_directories(dir / "profile_1");
    std::ofstream(dir / "profiles.json", std::ios::binary | std::ios::trunc)
        << *data::serialize_profiles(seed_, data::JsonForm::pretty);
    std::ofstream(dir / "global-tags.json", std::ios::binary | std::ios::trunc)
        << data::serialize_global_tags({{std::string(kTag), "work", "#112233"}},
                                       data::JsonForm::pretty);
    // The guard lives until reset returns, so nothing added below may take the profile list's lock
    // on this thread, as list_profiles would.
    auto lock = state_->lock_profiles();
    lock->profiles() = seed_;
    for (auto id : {kProfileA, kProfileB})
      fake_.app->remove_webview(std::string(id));
    // Hub and router are made anew, so nothing registered on them by an earlier input's calls
    // carries over; the opener is kept, and its commands are added again to each new router.
    hub_ = std::make_unique<shell::EventHub>();
    router_ = std::make_unique<shell::CommandRouter>(
        config::permissions(), [](const shell::AppHandle& app, shell::Invoke invoke) {
          lib::dispatch_command(app, std::move(invoke));
        });
    if (!shell::add_event_commands(*router_, *hub_, [this](std::string, const shell::json&) {
          std::scoped_lock lock(mutex_);
          ++sent_;
          return shell::result<void>{};
        })) {
      fuzz::broken("the event commands do not register");
    }
    for (auto& command : opener_->commands()) {
      if (!router_->add(command.name, command.handler))
        fuzz::broken("the link opener's command does not register");
    }
  }

  Snapshot snapshot() {
    // Files, list and counters are read one after another, not under one lock, so the result is
    // consistent only while no call runs. call() takes one before sending and one after the
    // answer.
    Snapshot s;
    s.profiles_file = read_all(fake_.data_dir() / "profiles.json");
    s.tags_file = read_all(fake_.data_dir() / "global-tags.json");
    s.profiles = *state_->list_profiles();
    std::scoped_lock lock(mutex_);
    s.launched = launched_.size();
    s.sent = sent_;
    return s;
  }

  const fs::path& folder() const { return fake_.temp.path(); }

  std::vector<std::string> launched() {
    std::scoped_lock lock(mutex_);
    return launched_;
  }

  // Sends one call and waits for its one answer.
  shell::result<std::string> send(std::string command, std::variant<shell::json, shell::Bytes> args,
                                  const shell::Caller& caller) {
    struct Answer {
      std::mutex mutex;
      std::condition_variable ready;
      std::optional<shell::result<std::string>> value;
      int count = 0;
    };
    // Shared with the responder, so an answer that comes after send() has returned still writes to
    // live memory.
    auto answer = std::make_shared<Answer>();
    router_->route(fake_.handle,
                   shell::Invoke{std::move(command), std::move(args), caller,
                                 shell::Responder([answer](shell::result<std::string> r) {
                                   std::scoped_lock lock(answer->mutex);
                                   answer->value = std::move(r);
                                   ++answer->count;
                                   answer->ready.notify_all();
                                 })});
    std::unique_lock lock(answer->mutex);
    // The predicate looks at the value first, so an answer given inside route(), before this wait
    // begins, is not missed. After 20 seconds without one the run stops as broken.
    if (!answer->ready.wait_for(lock, std::chrono::seconds(20),
                                [&] { return answer->value.has_value(); })) {
      fuzz::broken("a call without an answer");
    }
    // A second answer would simply overwrite the first value; the count is what shows it.
    fuzz::require(answer->count == 1, "a call answered twice");
    return *answer->value;
  }

 private:
  testing::FakeShell fake_;
  std::vector<data::Profile> seed_;
  std::optional<state::AppState> state_;
  std::unique_ptr<shell::Plugin> opener_;
  std::unique_ptr<shell::EventHub> hub_;
  std::unique_ptr<shell::CommandRouter> router_;
  // Guards launched_ and sent_, which the opener's and the event commands' callbacks change.
  std::mutex mutex_;
  std::vector<std::string> launched_;
  std::size_t sent_ = 0;
};

World& world() {
  // Lives to the end, since the runtime's threads use it; only its folder is removed.
  static World* instance = [] {
    auto* w = new World();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(world().folder(), ec);
    });
    return w;
  }();
  return *instance;
}

bool in_opener_scope(std::string_view url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
    if (url.starts_with(prefix))
      return true;
  }
  return false;
}

void call(World& w, std::string_view piece) {
  if (piece.size() < 3)
    return;
  const std::string command(kCommands[static_cast<std::uint8_t>(piece[0]) % kCommands.size()]);
  const shell::Caller& caller = kCallers[static_cast<std::uint8_t>(piece[1]) % kCallers.size()];
  const std::string_view text = piece.substr(3);
  std::variant<shell::json, shell::Bytes> payload;
  if (piece[2] & 1) {
    payload = shell::Bytes(text.begin(), text.end());
  } else {
    // Text that does not parse is still sent, as one JSON string, so that handlers also meet
    // arguments of the wrong shape: an object cut off before its closing brace arrives as a
    // string.
    auto args = shell::json::parse(text, nullptr, /*allow_exceptions=*/false);
    payload = args.is_discarded() ? shell::json(std::string(text)) : std::move(args);
  }
  const shell::json* args = std::get_if<shell::json>(&payload);
  // Read now because args points into payload, which send() takes over below. A missing or
  // non-string id becomes empty, which is no caller's label.
  const std::string profile_id =
      args && args->is_object() && args->contains("profileId") && (*args)["profileId"].is_string()
          ? (*args)["profileId"].get<std::string>()
          : std::string();

  const Snapshot before = w.snapshot();
  auto answer = w.send(command, std::move(payload), caller);
  const Snapshot after = w.snapshot();

  // Besides the front-end's page, only a profile's view in window main may call, and only
  // update_login_status; that covers both callers with profile A's label. The main view on a
  // remote site and the window named other must be refused. Granted does not mean that the call
  // has to succeed.
  const bool granted = front_end(caller) || (command == "update_login_status" &&
                                             caller.webview != "main" && caller.window == "main");
  if (!granted) {
    fuzz::require(!answer && answer.error() == "Command " + command + " not allowed by ACL",
                  "a page reached a command it may not call", command + " from " + caller.webview);
    fuzz::require(after == before, "a refused call changed something", command);
    return;
  }
  if (!answer && answer.error().starts_with("invalid args `"))
    fuzz::require(after == before, "a call with unreadable arguments changed something", command);
  // Past the refusal check this can only be update_login_status from A's view. With B's id, or
  // none, even an answered call must leave the snapshot equal.
  if (!front_end(caller) && profile_id != caller.webview)
    fuzz::require(after == before, "a page reported for another profile", profile_id);
  if (after.launched != before.launched) {
    const auto url = w.launched().back();
    fuzz::require(command == "shell:opener.open_url" && in_opener_scope(url),
                  "the link opener started an address outside its scope", url);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  World& w = world();
  w.reset();
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  // State carries over from call to call within an input, so a tag can be added by one and changed
  // by the next. Empty pieces use up a turn too: after four separators the loop ends, whatever
  // follows.
  for (int n = 0; n < 4 && !input.empty(); ++n) {
    const auto end = input.find('\xFF');
    call(w, input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return 0;
}
