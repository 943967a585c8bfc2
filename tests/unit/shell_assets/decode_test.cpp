#include <gtest/gtest.h>

#include "shell/assets.hpp"

namespace {

TEST(PercentDecode, DecodesEscapesAndReplacesWhatIsNotUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain/path.js", "plain/path.js"},
      {"%41%62", "Ab"},
      {"a%2Fb", "a/b"},
      {"%e2%82%ac", "\xE2\x82\xAC"},  // lower-case hex
      {"100%", "100%"},               // an escape cut short stays as written
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%E2%82", fffd},  // a truncated sequence is one U+FFFD
      {"%E2%82x", fffd + "x"},
      {"%C0%AF", fffd + fffd},                      // overlong form
      {"%ED%A0%80", fffd + fffd + fffd},            // surrogate
      {"%F4%90%80%80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"%F0%9F%8E%B5", "\xF0\x9F\x8E\xB5"},         // four bytes
      {"%80", fffd},
      {"\xFF", fffd},  // raw bytes are checked too
  };
  for (const auto& [input, decoded] : cases) {
    EXPECT_EQ(shell::percent_decode_lossy(input), decoded) << input;
  }
}

}  // namespace
