#include "data/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::data {
namespace {

TEST(Utf8, AcceptsWellFormedText) {
  const std::vector<std::string> good = {
      "",
      "plain ASCII longer than one word of eight bytes",
      std::string("nul \0 inside", 12),
      "\xC2\x80 \xDF\xBF",                       // first and last two-byte forms
      "\xE0\xA0\x80 \xED\x9F\xBF \xEF\xBF\xBF",  // around the surrogates
      "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",       // first and last four-byte forms
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
  };
  for (const auto& text : good)
    EXPECT_TRUE(is_valid_utf8(text)) << text;
}

TEST(Utf8, RefusesMalformedText) {
  const std::vector<std::string> bad = {
      "\x80",              // lone continuation byte
      "\xC3",              // cut short
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong
      "\xE0\x9F\xBF",      // overlong three-byte
      "\xED\xA0\x80",      // surrogate
      "\xF0\x8F\xBF\xBF",  // overlong four-byte
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // never a lead byte
      "\xFF",
      "\xE2\x82",      // cut short
      "\xE2\x28\xA1",  // bad second byte
      "\xE2\x82\x28",  // bad third byte
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(is_valid_utf8(b)) << ::testing::PrintToString(b);
    // The same fault after a long ASCII stretch, at every alignment of the fast path.
    for (std::size_t lead = 1; lead <= 17; ++lead) {
      EXPECT_FALSE(is_valid_utf8(std::string(lead, 'a') + b + "tail")) << lead;
    }
  }
}

}  // namespace
}  // namespace corvane::data
