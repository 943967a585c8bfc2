/*
 * Tests the link opener along the path a page's call takes: the router checks the caller against
 * the build's permissions, then the plugin's command reads the address, checks its scope and hands
 * it to a launcher. Opener wires these together in its constructor, and open sends one call and
 * returns its answer. The recorded addresses show whether a call got as far as the launcher.
 */
#include "shell/opener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/permissions.hpp"
#include "fake_shell.hpp"
#include "routing.hpp"
#include "shell/context.hpp"

namespace corvane::testing {
namespace {

// The link opener under the build's table, with a launcher that only records.
struct Opener {
  FakeShell fake;
  std::vector<std::string> launched;
  // While this is empty the launcher reports success; other text becomes its failure. It is read
  // at each launch, so a test can set it after construction.
  std::string launch_error;
  // The handler for the program's own commands is left empty, as only the plugin's command is
  // called here.
  shell::CommandRouter router{config::permissions(), {}};

  Opener() {
    // The launcher captures this, so an Opener has to stay where it was constructed.
    auto plugin = shell::opener_plugin([this](const std::string& uri, auto done) {
      launched.push_back(uri);
      done(launch_error.empty() ? shell::result<void>() : shell::fail(launch_error));
    });
    shell::Context context;
    // The plugin gets the same table as the router, so both checks follow the build's
    // configuration.
    context.permissions = config::permissions();
    EXPECT_TRUE(plugin->initialize(fake.handle, context));
    for (auto& command : plugin->commands())
      EXPECT_TRUE(router.add(std::move(command.name), std::move(command.handler)));
    // Keeps the plugin alive after the constructor ends, for as long as the router holds handlers
    // that came from it.
    plugin_ = std::move(plugin);
  }

  shell::result<std::string> open(shell::json args, const shell::Caller& caller = front_end) {
    // The responder writes to this local through a reference, so the reply has to arrive before
    // open returns. It can, because the launcher calls done at once.
    Answered answered;
    router.route(fake.handle, call("shell:opener.open_url", caller, std::move(args), answered));
    EXPECT_TRUE(answered.reply.has_value());
    return *answered.reply;
  }

 private:
  std::unique_ptr<shell::Plugin> plugin_;
};

TEST(Opener, OpensAddressesInItsScopeAndRefusesTheRest) {
  struct Case {
    std::string url;
    bool opened;
  };
  // The match is exact from the first character: HTTPS in capitals and an address with a leading
  // space are refused, though the same address in plain form would open.
  const Case cases[] = {
      {"https://example.test/a?b=c#d", true},
      {"http://example.test", true},
      {"mailto:someone@example.test", true},
      {"tel:+34600000000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"corvane://localhost/index.html", false},
      {"HTTPS://example.test", false},
      {" https://example.test", false},
      {"", false},
  };
  for (const auto& c : cases) {
    Opener opener;
    auto answer = opener.open({{"url", c.url}});
    if (c.opened) {
      EXPECT_EQ(answer, shell::result<std::string>("null")) << c.url;
      // Comparing the whole list shows that the address was launched once and unchanged.
      EXPECT_EQ(opener.launched, std::vector<std::string>{c.url});
    } else {
      EXPECT_EQ(answer, shell::result<std::string>(shell::fail("Not allowed to open url " + c.url)))
          << c.url;
      EXPECT_TRUE(opener.launched.empty()) << c.url;
    }
  }
}

TEST(Opener, ReadsItsAddressAndPassesOnTheLaunchersFailure) {
  Opener opener;
  EXPECT_EQ(opener.open(shell::json::object()).error(),
            "invalid args `url` for command `shell:opener.open_url`: command "
            "shell:opener.open_url missing required key url");
  EXPECT_EQ(opener.open({{"url", 7}}).error(),
            "invalid args `url` for command `shell:opener.open_url`: invalid type: integer `7`, "
            "expected a string");
  // The next address is in scope, so the call reaches the launcher, whose text must come back with
  // nothing added.
  opener.launch_error = "no handler";
  EXPECT_EQ(opener.open({{"url", "https://example.test"}}).error(), "no handler");
}

TEST(Opener, AMessagingPagesClickOpensNothing) {
  Opener opener;
  const shell::Caller messaging{"0b7d5c3e-2f1a-4c47-9a4e-2b1f6f0c9d11", "main",
                                shell::PageKind::remote};
  // The front-end may open this address, so the refusal is due to the caller. The ACL wording
  // shows that the router refused, not the plugin's scope check.
  EXPECT_EQ(opener.open({{"url", "https://example.test"}}, messaging).error(),
            "Command shell:opener.open_url not allowed by ACL");
  EXPECT_TRUE(opener.launched.empty());
}

}  // namespace
}  // namespace corvane::testing
