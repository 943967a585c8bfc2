#include "shell/opener.hpp"

#include <algorithm>

#include "shell/args.hpp"
#include "shell/context.hpp"

namespace shell {

namespace {

// Takes a click when nothing else has cancelled it, it is made with the primary button and
// without Meta or Alt, it lands on or inside a link that opens a new window (or Ctrl or Shift
// is held), and the address has another origin and an http, https, mailto or tel scheme.
constexpr std::string_view page_script_source = R"js((() => {
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a, area') : null;
    if (!link || typeof link.href !== 'string' || link.href === '') return;
    if (link.target.toLowerCase() !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch {
      return;
    }
    if (url.origin === window.location.origin || !schemes.has(url.protocol)) return;
    event.preventDefault();
    // A page that may not open links gets a refusal, which is nothing to report.
    window.__CORVANE__.invoke('shell:opener.open_url', { url: url.href }).catch(() => {});
  });
})();
)js";

class OpenerPlugin : public Plugin {
 public:
  explicit OpenerPlugin(UriLauncher launcher) : launcher_(std::move(launcher)) {}

  std::string_view name() const override { return "opener"; }

  result<void> initialize(const AppHandle&, const Context& context) override {
    scope_ = context.permissions.opener_scope;
    return {};
  }

  std::string page_script() const override { return std::string(page_script_source); }

  std::vector<PluginCommand> commands() override {
    return {{std::string(open_url_command),
             [this](const AppHandle&, Invoke invoke) { open_url(std::move(invoke)); }}};
  }

 private:
  void open_url(Invoke invoke) const {
    auto url = Args(invoke).text("url");
    if (!url) {
      invoke.responder.reject(std::move(url.error()));
      return;
    }
    const bool in_scope = std::any_of(scope_.begin(), scope_.end(), [&](const std::string& p) {
      return matches_pattern(p, *url);
    });
    if (!in_scope) {
      invoke.responder.reject("Not allowed to open url " + *url);
      return;
    }
    launcher_(*url, [responder = invoke.responder](result<void> opened) {
      if (opened) {
        responder.resolve(nullptr);
      } else {
        responder.reject(std::move(opened.error()));
      }
    });
  }

  UriLauncher launcher_;
  std::vector<std::string> scope_;
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin(UriLauncher launcher) {
  return std::make_unique<OpenerPlugin>(std::move(launcher));
}

}  // namespace shell
