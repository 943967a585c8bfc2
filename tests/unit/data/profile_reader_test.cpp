/*
 * Checks the readers that turn JSON into a Profile. The field rules sit in one table of texts,
 * each with its expected record or error, which goes through parse_profile and, unless text-only,
 * through deserialize_profile on the parsed value. Separate tests cover texts that are not strict
 * JSON, a value nested thousands of levels deep, and the independence of a clone. The builders at
 * the top supply expected records and the matching texts, so a change to one side needs the same
 * change to the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/profile.hpp"
#include "reading.hpp"

namespace corvane::data {
namespace {

using testing::Case;
using testing::nested_arrays;

// Sets just the three required strings; the rest keeps the defaults of Profile, which absent
// boolean and optional keys must read as.
Profile minimal() {
  Profile p;
  p.id = "p1";
  p.name = "Ana";
  p.user_data_dir = "/data/p1";
  return p;
}

// Gives every member a value unlike its default, so a reader that drops one cannot match.
Profile full() {
  Profile p = minimal();
  p.unread = true;
  p.is_logged_in = true;
  p.number = "+34 600";
  p.muted = true;
  p.tags = {"t1", "t2"};
  p.last_notification_date = "2026-12-17T20:15:00+01:00";
  return p;
}

// `tags` is there although empty, because a text without it is refused.
const std::string kMinimal = R"({"id":"p1","name":"Ana","user_data_dir":"/data/p1","tags":[]})";
const std::string kFull =
    R"({"id":"p1","name":"Ana","user_data_dir":"/data/p1","unread":true,"is_logged_in":true,)"
    R"("number":"+34 600","muted":true,"tags":["t1","t2"],)"
    R"("last_notification_date":"2026-12-17T20:15:00+01:00"})";

// kMinimal with one more member before the closing brace.
std::string minimal_with(const std::string& member) {
  // Drops the final `}`, then adds a comma, the member and a new `}`: `"x":1` gives
  // `...,"tags":[],"x":1}`. A member that repeats a key of kMinimal therefore comes second.
  return kMinimal.substr(0, kMinimal.size() - 1) + "," + member + "}";
}

// Wording for the required string fields; `number` expects `a string or null` instead, so its rows
// spell the message out.
std::string expected_string(const char* found) {
  return std::string("invalid type: ") + found + ", expected a string";
}

std::vector<Case<Profile>> cases() {
  Profile without_number = minimal();
  Profile unicode = minimal();
  // Typed here as plain characters while the JSON text uses escapes, so a match shows that they
  // were decoded.
  unicode.name = "Zoë \"Z\"\n";
  unicode.user_data_dir = "/data/perfil é";
  // Errors come in reading order: a repeated key is refused before its value is judged, and a
  // wrong type before missing fields, so `{"id":5}` reports the integer. For short arrays the
  // reported length is the position of the first missing member that is not a boolean: three
  // elements lack the booleans at 3 and 4, then `number` at 5, hence 5; six lack `muted` at 6,
  // then `tags` at 7, hence 7. Nesting counts the record itself: 1 + 126 arrays is 127 and passes,
  // 1 + 127 fails.
  return {
      {"only required keys: booleans false, optionals absent", kMinimal, minimal()},
      {"every field", kFull, full()},
      {"members in another order",
       R"({"tags":["t1","t2"],"muted":true,"last_notification_date":"2026-12-17T20:15:00+01:00",)"
       R"("number":"+34 600","is_logged_in":true,"unread":true,"user_data_dir":"/data/p1",)"
       R"("name":"Ana","id":"p1"})",
       full()},
      {"escapes in values and keys",
       R"({"i\u0064":"p1","name":"Zo\u00eb \"Z\"\n","user_data_dir":"/data/perfil \u00e9","tags":[]})",
       unicode},
      {"unknown member with nested values is skipped",
       minimal_with(R"("extra":{"a":[1,{"b":null},[[]]],"c":"d","e":-1.5e3})"), minimal()},
      {"unknown members that repeat are skipped", minimal_with(R"("x":1,"x":[true])"), minimal(),
       true},
      {"keys are case-sensitive", R"({"id":"p1","Name":"Ana","user_data_dir":"/d","tags":[]})",
       std::string("missing field `name`")},
      {"number null reads as absent", minimal_with(R"("number":null)"), without_number},
      {"date null reads as absent", minimal_with(R"("last_notification_date":null)"), minimal()},
      {"missing tags", R"({"id":"p1","name":"Ana","user_data_dir":"/d"})",
       std::string("missing field `tags`")},
      {"first missing field in member order", R"({"id":"p1","user_data_dir":"/d"})",
       std::string("missing field `name`")},
      {"empty object", "{}", std::string("missing field `id`")},
      {"tags null", R"({"id":"p1","name":"Ana","user_data_dir":"/d","tags":null})",
       std::string("Expected array for tags")},
      {"tags object", R"({"id":"p1","name":"Ana","user_data_dir":"/d","tags":{"a":[1]}})",
       std::string("Expected array for tags")},
      {"tags string", R"({"id":"p1","name":"Ana","user_data_dir":"/d","tags":"t1"})",
       std::string("Expected array for tags")},
      {"name twice with equal values", minimal_with(R"("name":"Ana")"),
       std::string("duplicate field `name`"), true},
      {"tags twice", minimal_with(R"("tags":[])"), std::string("duplicate field `tags`"), true},
      {"optional null twice", minimal_with(R"("number":null,"number":null)"),
       std::string("duplicate field `number`"), true},
      {"duplicate before an ill-typed value", minimal_with(R"("unread":1,"unread":2)"),
       std::string("invalid type: integer `1`, expected a boolean"), true},
      {"duplicate decided before its value", minimal_with(R"("muted":false,"muted":5)"),
       std::string("duplicate field `muted`"), true},
      {"id integer", R"({"id":5})", expected_string("integer `5`")},
      {"id negative integer", R"({"id":-3})", expected_string("integer `-3`")},
      {"id large integer", R"({"id":18446744073709551615})",
       expected_string("integer `18446744073709551615`")},
      {"name floating point", R"({"id":"p1","name":1.5})", expected_string("floating point `1.5`")},
      {"name boolean", R"({"id":"p1","name":true})", expected_string("boolean `true`")},
      {"name null", R"({"id":"p1","name":null})", expected_string("null")},
      {"name object", R"({"id":"p1","name":{}})", expected_string("object")},
      {"user_data_dir array", R"({"id":"p1","name":"A","user_data_dir":["/d"]})",
       expected_string("array")},
      {"unread null", minimal_with(R"("unread":null)"),
       std::string("invalid type: null, expected a boolean")},
      {"muted string", minimal_with(R"("muted":"x\"")"),
       std::string(R"(invalid type: string "x\"", expected a boolean)")},
      {"number integer", minimal_with(R"("number":600)"),
       std::string("invalid type: integer `600`, expected a string or null")},
      {"number boolean", minimal_with(R"("number":false)"),
       std::string("invalid type: boolean `false`, expected a string or null")},
      {"array of nine",
       R"(["p1","Ana","/data/p1",true,true,"+34 600",true,["t1","t2"],)"
       R"("2026-12-17T20:15:00+01:00"])",
       full()},
      {"array with nulls for optionals",
       R"(["p1","Ana","/data/p1",false,false,null,false,[],null])", minimal()},
      {"array of none", "[]",
       std::string("invalid length 0, expected struct Profile with 9 elements")},
      {"array of three", R"(["p1","Ana","/d"])",
       std::string("invalid length 5, expected struct Profile with 9 elements")},
      {"array of five", R"(["p1","Ana","/d",true,true])",
       std::string("invalid length 5, expected struct Profile with 9 elements")},
      {"array of six", R"(["p1","Ana","/d",true,true,null])",
       std::string("invalid length 7, expected struct Profile with 9 elements")},
      {"array of eight", R"(["p1","Ana","/d",true,true,null,true,[]])",
       std::string("invalid length 8, expected struct Profile with 9 elements")},
      {"array of ten", R"(["p1","Ana","/d",true,true,null,true,[],null,{"x":[]}])",
       std::string("invalid length 10, expected struct Profile with 9 elements")},
      {"array element of the wrong type", R"(["p1","Ana","/d","yes"])",
       std::string(R"(invalid type: string "yes", expected a boolean)")},
      {"array with tags not an array", R"(["p1","Ana","/d",true,true,null,true,null,null])",
       std::string("Expected array for tags")},
      {"integer", "5", std::string("invalid type: integer `5`, expected struct Profile")},
      {"string", R"("p1")", std::string(R"(invalid type: string "p1", expected struct Profile)")},
      {"null", "null", std::string("invalid type: null, expected struct Profile")},
      {"127 levels deep in an unknown member", minimal_with(R"("x":)" + nested_arrays(126)),
       minimal()},
      {"128 levels deep in an unknown member", minimal_with(R"("x":)" + nested_arrays(127)),
       std::string("nesting deeper than 127 levels")},
      {"128 levels deep inside tags",
       R"({"id":"p1","name":"Ana","user_data_dir":"/d","tags":[)" + nested_arrays(126) + "]}",
       std::string("nesting deeper than 127 levels")},
  };
}

TEST(ProfileReader, ReadsTextAndValuesAlike) {
  for (const auto& c : cases()) {
    testing::check_both(c, parse_profile, deserialize_profile);
  }
}

TEST(ProfileReader, TextIsStrictJson) {
  struct Bad {
    const char* name;
    std::string text;
  };
  // The unfinished text stops after 20 characters, inside the string value of `name`. Form feed
  // and no-break space may pass for whitespace elsewhere, but JSON allows only space, tab, line
  // feed and carriage return.
  const std::vector<Bad> bad = {
      {"byte-order mark", "\xEF\xBB\xBF" + kMinimal},
      {"text after the value", kMinimal + " x"},
      {"second value", kMinimal + kMinimal},
      {"trailing comma", minimal_with(R"("x":1,)")},
      {"comment", kMinimal + " // note"},
      {"single quotes", "{'id':'p1'}"},
      {"form feed as whitespace", kMinimal + "\f"},
      {"no-break space as whitespace", kMinimal + "\xC2\xA0"},
      {"control character in a string", R"({"id":"p)" + std::string("\x01") + R"("})"},
      {"unfinished", kMinimal.substr(0, 20)},
      {"empty", ""},
  };
  for (const auto& b : bad) {
    auto got = parse_profile(b.text);
    EXPECT_FALSE(got.has_value()) << b.name;
  }
  // The mark has a message of its own, while for the other rows failure is enough. nlohmann skips
  // a leading UTF-8 mark, so leaving this to it would let the text through.
  EXPECT_EQ(parse_profile("\xEF\xBB\xBF" + kMinimal).error(), "unexpected byte-order mark");
  EXPECT_EQ(parse_profile(" \t\r\n" + kMinimal + " \t\r\n"), minimal());
}

TEST(ProfileReader, ValueReaderRefusesDeepNestingWithoutRecursingFurther) {
  shell::json deep = shell::json::array();
  shell::json* inner = &deep;
  // `inner` stays valid because only the innermost array grows after the pointer is taken. With
  // the outer array this makes 10001 levels.
  for (int i = 0; i < 10000; ++i) {
    inner->push_back(shell::json::array());
    inner = &inner->back();
  }
  auto value = shell::json::parse(kMinimal);
  // Moved, because copying a json value recurses through every level.
  value["x"] = std::move(deep);
  // The limit must be noticed on the way down; a reader that first recursed to the bottom could
  // overflow the stack.
  EXPECT_EQ(deserialize_profile(value).error(), "nesting deeper than 127 levels");
}

TEST(ProfileReader, CloneIsIndependent) {
  const Profile original = full();
  Profile copy = original.clone();
  // Changes a string, a vector and an optional of the copy. The original is then compared with a
  // fresh full(), so a change that leaked through shared storage would show.
  copy.name += "!";
  copy.tags.push_back("t3");
  copy.number.reset();
  EXPECT_EQ(original, full());
}

}  // namespace
}  // namespace corvane::data
