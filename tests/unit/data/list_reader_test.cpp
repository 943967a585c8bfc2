/*
 * Checks parse_profiles and parse_global_tags on whole lists: order, emptiness, strictness and the
 * nesting limit. The record texts below are glued into arrays, so that a bad element can be placed
 * among good ones. A list is expected to give all its records or one error, not a part of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/profile.hpp"
#include "reading.hpp"

namespace corvane::data {
namespace {

const std::string kOne = R"({"id":"a","name":"A","user_data_dir":"/a","tags":[]})";
const std::string kTwo = R"({"id":"b","name":"B","user_data_dir":"/b","tags":["t"]})";
// Lacks the required `tags`, and so makes any profile list that holds it fail.
const std::string kNoTags = R"({"id":"c","name":"C","user_data_dir":"/c"})";

TEST(ListReader, ReadsRecordsInFileOrder) {
  // `b` comes before `a`, so a reader that sorted by id would fail here.
  auto profiles = parse_profiles("[\n  " + kTwo + ",\n  " + kOne + "\n]");
  ASSERT_TRUE(profiles.has_value()) << profiles.error();
  ASSERT_EQ(profiles->size(), 2u);
  EXPECT_EQ((*profiles)[0].id, "b");
  EXPECT_EQ((*profiles)[0].tags, std::vector<std::string>{"t"});
  EXPECT_EQ((*profiles)[1].id, "a");

  // One list may mix the object form and the positional array form.
  auto tags = parse_global_tags(R"([{"id":"1","name":"x","color":"#000"},["2","y","#111"]])");
  ASSERT_TRUE(tags.has_value()) << tags.error();
  EXPECT_EQ(*tags, (std::vector<GlobalTag>{{"1", "x", "#000"}, {"2", "y", "#111"}}));
}

TEST(ListReader, EmptyLists) {
  for (const std::string text : {"[]", "[]\r\n", " \t[ \n]\n"}) {
    auto profiles = parse_profiles(text);
    ASSERT_TRUE(profiles.has_value()) << profiles.error();
    EXPECT_TRUE(profiles->empty());
    auto tags = parse_global_tags(text);
    ASSERT_TRUE(tags.has_value()) << tags.error();
    EXPECT_TRUE(tags->empty());
  }
}

TEST(ListReader, OneFailingElementFailsTheWholeList) {
  struct Bad {
    std::string text;
    std::string error;  // empty: the parser's own syntax message
  };
  // The first row puts the faulty record between two good ones. The string row holds `[]` as its
  // text, which must not be taken for a list.
  const std::vector<Bad> bad = {
      {"[" + kOne + "," + kNoTags + "," + kTwo + "]", "missing field `tags`"},
      {"[" + kOne + ",5]", "invalid type: integer `5`, expected struct Profile"},
      {"[" + kOne + ",null]", "invalid type: null, expected struct Profile"},
      {"{}", "invalid type: object, expected an array"},
      {R"("[]")", R"(invalid type: string "[]", expected an array)"},
      {"\xEF\xBB\xBF[]", "unexpected byte-order mark"},
      {"", ""},
      {"  \n", ""},
      {"[] x", ""},
      {"[][]", ""},
      {"[" + kOne + ",]", ""},
      {"[" + kOne, ""},
  };
  for (const auto& b : bad) {
    auto profiles = parse_profiles(b.text);
    ASSERT_FALSE(profiles.has_value()) << b.text;
    if (!b.error.empty()) {
      EXPECT_EQ(profiles.error(), b.error) << b.text;
    }
  }
}

// nlohmann stops at a NUL as at the end of input, so bytes after one would go unseen.
TEST(ListReader, ANulAnywhereFailsTheList) {
  using namespace std::string_literals;
  // The `s` suffix keeps each literal's full length; as plain C strings they would end at the
  // first NUL and the case would vanish.
  const std::vector<std::string> texts = {
      "\0[]"s,
      "[" + kOne + "\0,"s + kTwo + "]",
      "[" + kOne + "]\0junk"s,
      "[" + kOne + "]\0"s,
      "[]\n\0"s,
      R"([{"id":"a\u0000","name":"A","user_data_dir":"/a","tags":[]}])"s + "\0"s,
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_FALSE(parse_profiles(text).has_value());
    EXPECT_FALSE(parse_global_tags(text).has_value());
  }
  // An escaped NUL inside a string is text like any other.
  auto escaped = parse_profiles(R"([{"id":"a\u0000","name":"A","user_data_dir":"/a","tags":[]}])");
  ASSERT_TRUE(escaped.has_value()) << escaped.error();
  // The explicit length 2 keeps the NUL; without it the expected id would be just `a`.
  EXPECT_EQ(escaped->at(0).id, std::string("a\0", 2));
}

TEST(ListReader, NestingCountsTheListAndTheRecord) {
  // list, record, tags and 124 arrays inside it: 127 levels.
  auto deep = [](std::size_t inner) {
    return R"([{"id":"a","name":"A","user_data_dir":"/a","tags":[)" +
           testing::nested_arrays(inner) + "]}]";
  };
  ASSERT_TRUE(parse_profiles(deep(124)).has_value());
  // One more array makes 3 + 125 = 128 levels, the first depth refused.
  EXPECT_EQ(parse_profiles(deep(125)).error(), "nesting deeper than 127 levels");
}

}  // namespace
}  // namespace corvane::data
