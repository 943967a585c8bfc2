#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "lib/line_text.hpp"
#include "lib/tasks.hpp"
#include "shell/context.hpp"
#include "shell/updater.hpp"
#include "skips.hpp"

namespace {

using corvane::lib::line_text;

TEST(FailureLine, HoldsEveryTextOnOneLineWithoutTerminalControls) {
  struct Case {
    std::string text;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"plain text: 0.2.0", "plain text: 0.2.0"},
      {"9.0.0\nupdate installed", "9.0.0\\nupdate installed"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0end", 7), "nul\\u0000end"},
      {"\x1b[2J\x07\x7f", "\\u001b[2J\\u0007\\u007f"},
      // C1 controls arrive as UTF-8; the terminal's single-byte CSI among them.
      {"\xc2\x80 \xc2\x9b"
       "31m \xc2\x9f",
       "\\u0080 \\u009b31m \\u009f"},
      // Other non-ASCII characters stay as they are, four-byte ones too.
      {"Versi\xc3\xb3n \xc2\xa0 \xe2\x80\xa8 \xf0\x9f\x93\xa6",
       "Versi\xc3\xb3n \xc2\xa0 \xe2\x80\xa8 \xf0\x9f\x93\xa6"},
      // Bytes that are not UTF-8: each one shown by its value.
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},                             // cut short at the end
      {"\xc3(", "\\xc3("},                           // cut short by another character
      {"\xc0\x8a", "\\xc0\\x8a"},                    // a line feed in an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      // A backslash of the text's own is doubled, so that none reads as an escape: a line
      // feed and the two characters \ and n stay apart, and so do the escapes' look-alikes.
      {"\\n is not\n", "\\\\n is not\\n"},
      {"\\u001b \\xff \\\\", "\\\\u001b \\\\xff \\\\\\\\"},
      {"\\", "\\\\"},
      {"C:\\Versi\xc3\xb3n\\\x1b", "C:\\\\Versi\xc3\xb3n\\\\\\u001b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(line_text(c.text), c.line) << c.text;
}

// Bounds the process's memory to what it uses now and a little more.
void leave_little_memory() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  ASSERT_NE(statm, nullptr);
  ASSERT_EQ(std::fscanf(statm, "%lu", &pages), 1);
  std::fclose(statm);
  struct rlimit memory {};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &memory), 0);
  memory.rlim_cur = pages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE)) + (64ul << 20);
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &memory), 0);
}

// The task over a real updater whose settings cannot be copied for want of memory: an
// allocation fails inside the check, as any may.
void run_task_out_of_memory() {
  corvane::testing::FakeShell shell;
  shell::Context context;
  context.config.version = {0, 1, 9};
  context.config.updater.endpoints = {"https://updates.test/" + std::string(256 << 20, 'x')};
  context.config.updater.pubkey =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkZGNzkwQjQ5MDIxOTI1MQpSV1JSa2lHUXRKRD"
      "N2NkRmcUlkY1VTQWlpOFByR3pNM3V3SFRsQ29STnBrZnN1MFVzVlJxNHFIbgo=";
  (void)shell::updater_plugin()->initialize(shell.handle, context);
  context = {};
  leave_little_memory();
  asio::io_context io;
  asio::co_spawn(io, corvane::lib::check_for_updates(shell.handle), asio::detached);
  io.run();
  // The process ends without destructors, which would remove the shell's folder.
  std::error_code ignored;
  std::filesystem::remove_all(shell.temp.path(), ignored);
  std::_Exit(0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool address_sanitizer = false;
#endif

TEST(UpdateCheckTask, WritesTheFailureLineForAnExceptionToo) {
  if (address_sanitizer)
    GTEST_SKIP() << corvane::testing::skip_note(
        corvane::testing::SkipCause::other,
        "AddressSanitizer's allocator ends the process where an allocation fails");
  EXPECT_EXIT(run_task_out_of_memory(), ::testing::ExitedWithCode(0),
              "^update check failed: std::bad_alloc\n$");
}

}  // namespace
