/*
 * Feeds a table of JSON texts to the two GlobalTag readers, parse_global_tag on the text and
 * deserialize_global_tag on the parsed value. Each row holds the expected record or the exact
 * error, and check_both holds both readers to it, except where a row is marked text-only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/profile.hpp"
#include "reading.hpp"

namespace corvane::data {
namespace {

using testing::Case;

// Expected from the object, the reordered object and the three-element array, whose positions mean
// id, name and color.
const GlobalTag kTag{"t1", "Trabajo", "#ff8800"};

std::vector<Case<GlobalTag>> cases() {
  // With id and name both missing, id is reported, the first in member order. The repeated color
  // is text-only because a parsed value holds just one of two equal keys.
  return {
      {"object", R"({"id":"t1","name":"Trabajo","color":"#ff8800"})", kTag},
      {"other order with unknown members",
       R"({"color":"#ff8800","x":[{"y":null}],"name":"Trabajo","id":"t1"})", kTag},
      {"missing color", R"({"id":"t1","name":"Trabajo"})", std::string("missing field `color`")},
      {"missing id and name", R"({"color":"#fff"})", std::string("missing field `id`")},
      {"color repeated", R"({"id":"t1","name":"Trabajo","color":"#fff","color":"#fff"})",
       std::string("duplicate field `color`"), true},
      {"color as a number", R"({"id":"t1","name":"Trabajo","color":16777215})",
       std::string("invalid type: integer `16777215`, expected a string")},
      {"name null", R"({"id":"t1","name":null,"color":"#fff"})",
       std::string("invalid type: null, expected a string")},
      {"array of three", R"(["t1","Trabajo","#ff8800"])", kTag},
      {"array of two", R"(["t1","Trabajo"])",
       std::string("invalid length 2, expected struct GlobalTag with 3 elements")},
      {"array of none", "[]",
       std::string("invalid length 0, expected struct GlobalTag with 3 elements")},
      {"array of four", R"(["t1","Trabajo","#ff8800","x"])",
       std::string("invalid length 4, expected struct GlobalTag with 3 elements")},
      {"boolean", "true", std::string("invalid type: boolean `true`, expected struct GlobalTag")},
  };
}

TEST(GlobalTagReader, ReadsTextAndValuesAlike) {
  for (const auto& c : cases()) {
    testing::check_both(c, parse_global_tag, deserialize_global_tag);
  }
}

}  // namespace
}  // namespace corvane::data
