/*
 * Checks how a `tags` value becomes a list of strings, first through parse_tags and
 * deserialize_tags alone, then as a member of a profile text. Both tests share one table, so a new
 * row covers both paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/profile.hpp"
#include "reading.hpp"

namespace corvane::data {
namespace {

using Tags = std::vector<std::string>;
using testing::Case;

std::vector<Case<Tags>> cases() {
  // A string is kept even if empty or repeated, an object gives its `name` if that is a string,
  // and other elements vanish without error. Of two `name` keys the last decides, as in nlohmann's
  // values, so that row needs no text_only flag: `x` then 7 gives nothing, 7 then `y` gives `y`.
  return {
      {"mixed elements keep strings and object names only",
       R"(["a",{"name":"b"},{"id":"c"},5,null,["d"],"a",""])", Tags{"a", "b", "a", ""}},
      {"empty array", "[]", Tags{}},
      {"object names beside other members", R"([{"id":"x","name":"n1","color":"#fff"},"s"])",
       Tags{"n1", "s"}},
      {"object name that is not a string", R"([{"name":5},{"name":null},{"name":{"name":"x"}}])",
       Tags{}},
      {"last name of an object counts", R"([{"name":"x","name":7},{"name":7,"name":"y"}])",
       Tags{"y"}},
      {"names inside nested values are not looked for", R"([{"x":{"name":"y"}},[{"name":"z"}]])",
       Tags{}},
      {"booleans and numbers", "[true,false,0,-1,2.5]", Tags{}},
      {"escaped text", R"(["\u00e9\/\"\\"])", Tags{"\xC3\xA9/\"\\"}},
      {"null", "null", std::string("Expected array for tags")},
      {"object", R"({"name":"b"})", std::string("Expected array for tags")},
      {"string", R"("a")", std::string("Expected array for tags")},
      {"number", "5", std::string("Expected array for tags")},
  };
}

TEST(TagsReader, ReadsTextAndValuesAlike) {
  for (const auto& c : cases()) {
    testing::check_both(c, parse_tags, deserialize_tags);
  }
}

TEST(TagsReader, ProfileTagsGoThroughTheSameRules) {
  for (const auto& c : cases()) {
    const std::string text =
        R"({"id":"p","name":"n","user_data_dir":"/d","tags":)" + c.text + R"(,"unread":true})";
    auto profile = parse_profile(text);
    if (const auto* tags = std::get_if<Tags>(&c.expected)) {
      ASSERT_TRUE(profile.has_value()) << c.name << ": " << profile.error();
      EXPECT_EQ(profile->tags, *tags) << c.name;
      // `unread` follows `tags` in the text, so it shows that reading went on at the right place
      // after the array.
      EXPECT_TRUE(profile->unread) << c.name;
    } else {
      EXPECT_EQ(profile.error(), std::get<std::string>(c.expected)) << c.name;
    }
  }
}

}  // namespace
}  // namespace corvane::data
