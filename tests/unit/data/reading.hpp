#pragma once

// Runs one text through both readers: the strict text reader, and the value reader over the
// same text parsed by nlohmann as the page's argument would be.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "data/profile.hpp"
#include "shell/json.hpp"

namespace corvane::data {

// Failures print records in their compact form.
inline void PrintTo(const Profile& p, std::ostream* os) {
  *os << serialize_profile(p, JsonForm::compact).value_or("<path without UTF-8 form>");
}
inline void PrintTo(const GlobalTag& t, std::ostream* os) {
  *os << serialize_global_tag(t, JsonForm::compact);
}

}  // namespace corvane::data

namespace corvane::data::testing {

// A case holds either the record it reads as or the exact failure message.
template <class Record>
struct Case {
  std::string name;
  std::string text;
  std::variant<Record, std::string> expected;
  // The value reader cannot see this case: the text is not JSON, or nlohmann keeps only
  // one of two equal keys.
  bool text_only = false;
};

template <class Record, class Result>
void expect_result(const Case<Record>& c, const Result& got, const char* reader) {
  SCOPED_TRACE(std::string(reader) + " reader, case " + c.name);
  if (const auto* record = std::get_if<Record>(&c.expected)) {
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, *record);
  } else {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), std::get<std::string>(c.expected));
  }
}

template <class Record, class TextReader, class ValueReader>
void check_both(const Case<Record>& c, TextReader text_reader, ValueReader value_reader) {
  expect_result(c, text_reader(c.text), "text");
  if (c.text_only)
    return;
  expect_result(c, value_reader(shell::json::parse(c.text)), "value");
}

// `depth` arrays, one inside the other.
inline std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace corvane::data::testing
