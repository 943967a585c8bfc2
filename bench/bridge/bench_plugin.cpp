/*
 * Measures calls from inside the page and prints the result from the native side. The injected
 * script waits for the load event plus one second, fetches the profile list once, then awaits its
 * cases one after another, so no two timed calls overlap. Two of the plugin's commands serve as
 * yardsticks for get_profiles, which this plugin does not itself register. The report call has to
 * come last, because its handler ends the process.
 */
#include "bench_plugin.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace corvane::bench {

namespace {

// The cases: "echo {}" is the bridge's round trip alone; "stored answer" a bare command that
// answers the very bytes get_profiles answers, written before the run, so that only the
// command's own work differs; "echo of the list" carries the list both ways. Each case is a
// warm-up, then rounds of sequential calls; a round's figure is its mean, which stays exact
// however coarse the page's clock is.
constexpr const char* page_script = R"js((() => {
  const rounds = 7, calls = 100;
  const measure = async (name, call) => {
    for (let i = 0; i < 20; i++) await call();
    const means = [];
    for (let r = 0; r < rounds; r++) {
      const start = performance.now();
      for (let i = 0; i < calls; i++) await call();
      means.push((performance.now() - start) / calls);
    }
    means.sort((a, b) => a - b);
    return { name, median: means[rounds >> 1], best: means[0], worst: means[rounds - 1] };
  };
  window.addEventListener('load', () => setTimeout(async () => {
    const bridge = window.__CORVANE__;
    const list = await bridge.invoke('get_profiles');
    const bytes = JSON.stringify(list).length;
    const results = [
      await measure('echo {}', () => bridge.invoke('shell:bench.echo', {})),
      await measure('stored answer', () => bridge.invoke('shell:bench.answer')),
      await measure('get_profiles', () => bridge.invoke('get_profiles')),
      await measure('echo of the list', () => bridge.invoke('shell:bench.echo', { list })),
    ];
    await bridge.invoke('shell:bench.report', { profiles: list.length, bytes, results });
  }, 1000));
})();
)js";

void print(const shell::json& report) {
  std::cout << "profiles: " << report["profiles"] << ", answer: " << report["bytes"]
            << " bytes of JSON\n";
  std::cout << "per call (ms, mean of 100 calls; median, best and worst of 7 rounds)\n";
  // These stay 0 until a result with the matching name turns up, so a case renamed in the page
  // script must be renamed in the comparisons below too, or its ratio loses its meaning.
  double echo = 0, list_echo = 0, stored = 0, get = 0;
  for (const auto& r : report["results"]) {
    const std::string name = r["name"];
    const double median = r["median"];
    // printf cannot convert a JSON value passed as a variadic argument, hence the explicit
    // get<double>().
    std::printf("  %-18s %8.3f %8.3f %8.3f\n", name.c_str(), median, r["best"].get<double>(),
                r["worst"].get<double>());
    if (name == "echo {}")
      echo = median;
    if (name == "get_profiles")
      get = median;
    if (name == "echo of the list")
      list_echo = median;
    if (name == "stored answer")
      stored = median;
  }
  // Ratios compare medians: 0.50 ms for get_profiles against 0.20 ms for the echo prints 2.50x.
  std::printf("get_profiles / echo {}: %.2fx\n", get / echo);
  std::printf("get_profiles / echo of the list: %.2fx\n", get / list_echo);
  std::printf("get_profiles / stored answer: %.2fx\n", get / stored);
  std::cout << std::flush;
}

class BenchPlugin : public shell::Plugin {
 public:
  BenchPlugin(std::filesystem::path scratch, std::string answer)
      : scratch_(std::move(scratch)), answer_(std::move(answer)) {}
  std::string_view name() const override { return "bench"; }
  shell::result<void> initialize(const shell::AppHandle&, const shell::Context&) override {
    return {};
  }
  // The qualified name is needed: inside the class, plain page_script means this method, not the
  // constant.
  std::string page_script() const override { return corvane::bench::page_script; }
  std::vector<shell::PluginCommand> commands() override {
    return {
        {"shell:bench.echo",
         [](const shell::AppHandle&, shell::Invoke invoke) {
           // A payload that holds no JSON value is answered with JSON null.
           const auto* args = std::get_if<shell::json>(&invoke.payload);
           invoke.responder.resolve(args ? *args : shell::json());
         }},
        {"shell:bench.answer",
         [this](const shell::AppHandle&, shell::Invoke invoke) {
           invoke.responder.resolve_json(answer_);
         }},
        {"shell:bench.report",
         [this](const shell::AppHandle&, shell::Invoke invoke) {
           print(std::get<shell::json>(invoke.payload));
           // With an error_code, a failed removal does not throw, and the exit below is still
           // reached.
           std::error_code ignored;
           std::filesystem::remove_all(scratch_, ignored);
           // The page's last call gets no answer, as the process ends here without returning to
           // the caller.
           std::exit(0);
         }},
    };
  }

 private:
  std::filesystem::path scratch_;
  std::string answer_;
};

}  // namespace

std::unique_ptr<shell::Plugin> bench_plugin(std::filesystem::path scratch, std::string answer) {
  return std::make_unique<BenchPlugin>(std::move(scratch), std::move(answer));
}

}  // namespace corvane::bench
