/*
 * Pins the exact text that the serializers write for profiles and global tags, compact and pretty.
 * Small cases are compared with literal texts; the larger sweeps take nlohmann's output as the
 * reference, dump() for compact and dump(2) for pretty. The last test reads written text back and
 * expects equal records. The comparisons need shell::json to keep members in insertion order,
 * since sorted keys would put `color` before `id`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/profile.hpp"
#include "reading.hpp"
#include "shell/json.hpp"

namespace corvane::data {
namespace {

Profile bare() {
  Profile p;
  p.id = "p1";
  p.name = "Ana";
  p.user_data_dir = "/data/p1";
  return p;
}

Profile tagged() {
  Profile p = bare();
  p.unread = true;
  p.number = "600";
  p.tags = {"t1", "t2"};
  p.last_notification_date = "2026-12-17T20:15:00+01:00";
  return p;
}

TEST(Writer, CompactProfileWritesEveryFieldInOrder) {
  // Unset optionals are written as null, and false booleans are written too, so even a bare record
  // has all nine keys.
  EXPECT_EQ(serialize_profile(bare(), JsonForm::compact).value(),
            R"({"id":"p1","name":"Ana","user_data_dir":"/data/p1","unread":false,)"
            R"("is_logged_in":false,"number":null,"muted":false,"tags":[],)"
            R"("last_notification_date":null})");
}

TEST(Writer, PrettyListIndentsByTwoSpaces) {
  // A filled tags list gets one line per element, an empty one stays `[]`, and no line break
  // follows the last bracket.
  EXPECT_EQ(serialize_profiles({tagged(), bare()}, JsonForm::pretty).value(),
            "[\n"
            "  {\n"
            "    \"id\": \"p1\",\n"
            "    \"name\": \"Ana\",\n"
            "    \"user_data_dir\": \"/data/p1\",\n"
            "    \"unread\": true,\n"
            "    \"is_logged_in\": false,\n"
            "    \"number\": \"600\",\n"
            "    \"muted\": false,\n"
            "    \"tags\": [\n"
            "      \"t1\",\n"
            "      \"t2\"\n"
            "    ],\n"
            "    \"last_notification_date\": \"2026-12-17T20:15:00+01:00\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"p1\",\n"
            "    \"name\": \"Ana\",\n"
            "    \"user_data_dir\": \"/data/p1\",\n"
            "    \"unread\": false,\n"
            "    \"is_logged_in\": false,\n"
            "    \"number\": null,\n"
            "    \"muted\": false,\n"
            "    \"tags\": [],\n"
            "    \"last_notification_date\": null\n"
            "  }\n"
            "]");
  EXPECT_EQ(
      serialize_global_tags({{"t1", "Casa", "#00ff00"}}, JsonForm::pretty),
      "[\n  {\n    \"id\": \"t1\",\n    \"name\": \"Casa\",\n    \"color\": \"#00ff00\"\n  }\n]");
  EXPECT_EQ(serialize_global_tag({"t1", "Casa", "#00ff00"}, JsonForm::compact),
            R"({"id":"t1","name":"Casa","color":"#00ff00"})");
}

TEST(Writer, EmptyListsInBothForms) {
  for (auto form : {JsonForm::compact, JsonForm::pretty}) {
    EXPECT_EQ(serialize_profiles({}, form).value(), "[]");
    EXPECT_EQ(serialize_global_tags({}, form), "[]");
  }
  // The line break after `[` comes only with a first element, unlike the empty lists above.
  EXPECT_EQ(serialize_profiles({bare()}, JsonForm::pretty).value().substr(0, 5), "[\n  {");
}

TEST(Writer, EscapesOnlyQuoteBackslashAndControls) {
  struct Escape {
    std::string text;
    std::string written;
  };
  const std::vector<Escape> table = {
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x0b\x1f", R"("\u0001\u000b\u001f")"},
      {"/", R"("/")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"a\"b\\c\nd\x1f\xC3\xA9/", "\"a\\\"b\\\\c\\nd\\u001f\xC3\xA9/\""},
  };
  for (const auto& e : table) {
    EXPECT_EQ(serialize_global_tag({"i", e.text, "c"}, JsonForm::compact),
              R"({"id":"i","name":)" + e.written + R"(,"color":"c"})")
        << ::testing::PrintToString(e.text);
  }
}

TEST(Writer, AgreesWithNlohmannDumpForEveryAsciiCharacter) {
  // Runs from 0 to 127, NUL and DEL included. The replaced character sits between two plain ones,
  // so the text on both sides must survive.
  for (int c = 0; c < 0x80; ++c) {
    std::string text = "x?y";
    text[1] = static_cast<char>(c);
    Profile p = bare();
    p.name = text;
    p.tags = {text, ""};
    auto value = profile_to_json(p).value();
    EXPECT_EQ(serialize_profile(p, JsonForm::compact).value(), value.dump()) << c;
    EXPECT_EQ(serialize_profile(p, JsonForm::pretty).value(), value.dump(2)) << c;
  }
}

TEST(Writer, EscapesAtEveryOffsetOfLongerTexts) {
  // Texts are scanned a word at a time with a separate path for the last few bytes; put each
  // awkward byte at every position of texts of several lengths.
  const std::string tricky = std::string("\0\x01\b\t\n\f\r\x1f\"\\/\x7f", 12) + "\xC3\xA9";
  // The lengths lie around multiples of an eight-byte word: 7 is all remainder, 8 one full word, 9
  // a word and one byte, 31 three words and seven bytes.
  for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (char c : tricky) {
        std::string text(length, 'a');
        text[at] = c;
        // The loop goes byte by byte, so the two-byte character arrives in halves. Either half
        // alone is invalid UTF-8, on which dump() throws, so the whole character goes in and the
        // text grows by one byte.
        if (c == '\xC3' || c == '\xA9')
          text.replace(at, 1, "\xC3\xA9");
        // Doubling the text puts a single byte at `at` and at `length + at`: with length 7 and at
        // 2, positions 2 and 9.
        GlobalTag tag{text, text + text, ""};
        shell::json value = {{"id", tag.id}, {"name", tag.name}, {"color", tag.color}};
        EXPECT_EQ(serialize_global_tag(tag, JsonForm::compact), value.dump())
            << length << " " << at << " " << static_cast<int>(c);
      }
    }
  }
}

TEST(Writer, PathWithoutUtf8FormFailsTheWrite) {
  Profile p = bare();
  p.user_data_dir = std::string("/data/\xFF\xFE");
  const std::string message = "path contains invalid UTF-8 characters";
  EXPECT_EQ(serialize_profile(p, JsonForm::compact).error(), message);
  EXPECT_EQ(serialize_profile(p, JsonForm::pretty).error(), message);
  // One bad record fails the whole list, though a good one comes before it.
  EXPECT_EQ(serialize_profiles({bare(), p}, JsonForm::pretty).error(), message);
  EXPECT_EQ(profile_to_json(p).error(), message);

  // Wherever the bad byte stands, and whether or not other non-ASCII text is around it.
  for (const std::string prefix : {"", "/a", "/data/perfil-\xC3\xA9-long-enough/"}) {
    // An impossible byte, a lead byte cut off by the slash after it, a surrogate and an overlong
    // slash.
    for (const std::string bad : {"\xFF", "\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
      p.user_data_dir = prefix + bad + "/tail";
      EXPECT_EQ(serialize_profile(p, JsonForm::compact).error(), message) << prefix << bad;
    }
  }
  // Valid two-byte and four-byte characters show that broken UTF-8 is refused, not non-ASCII text
  // as such.
  p.user_data_dir = "/data/perfil-\xC3\xA9-\xF0\x9F\x98\x80";
  EXPECT_TRUE(serialize_profile(p, JsonForm::compact).has_value());
}

TEST(Writer, LargeListsComeOutWhole) {
  // Big enough to be written in slices on several threads, which must join seamlessly.
  std::vector<Profile> list;
  shell::json expected = shell::json::array();
  for (int i = 0; i < 5000; ++i) {
    // Records 0, 3, 6 and so on are bare and the rest tagged, and every seventh name needs
    // escaping, so the written records differ in length.
    Profile p = i % 3 ? tagged() : bare();
    // Appended rather than prefixed: GCC 12 warns falsely about a prefixed number at -O3.
    p.id = std::string("p").append(std::to_string(i));
    p.name = i % 7 ? std::string("Cuenta ").append(std::to_string(i)) : "con \"comillas\"\n";
    list.push_back(p);
    expected.push_back(profile_to_json(p).value());
  }
  EXPECT_EQ(serialize_profiles(list, JsonForm::pretty).value(), expected.dump(2));
  EXPECT_EQ(serialize_profiles(list, JsonForm::compact).value(), expected.dump());

  // Indexes 0, 2500 and 4999: the error must come through from the start, the middle or the end of
  // the list.
  for (std::size_t bad : {std::size_t{0}, list.size() / 2, list.size() - 1}) {
    // A fresh copy each round, so that just one record is bad.
    auto broken = list;
    broken[bad].user_data_dir = std::string("/\xFF");
    EXPECT_EQ(serialize_profiles(broken, JsonForm::pretty).error(),
              "path contains invalid UTF-8 characters")
        << bad;
  }
}

TEST(Writer, WhatIsWrittenReadsBackEqual) {
  Profile odd = tagged();
  odd.name = "\"Zo\xC3\xAB\"\t\\ \x01 /";
  odd.user_data_dir = "/data/perfil \xC3\xA9";
  // Empty and repeated tags must survive the round trip, so neither side may drop them.
  odd.tags = {"", "t1", "t1", "\n"};
  odd.muted = true;
  odd.is_logged_in = true;
  const std::vector<Profile> list = {odd, bare(), tagged()};

  auto pretty = serialize_profiles(list, JsonForm::pretty).value();
  EXPECT_EQ(parse_profiles(pretty).value(), list);
  auto compact = serialize_profiles(list, JsonForm::compact).value();
  EXPECT_EQ(parse_profiles(compact).value(), list);
  // The page gets the compact form and sends a record back as a parsed value.
  EXPECT_EQ(deserialize_profile(shell::json::parse(compact)[0]).value(), odd);

  const std::vector<GlobalTag> tags = {{"1", "a\"b", "#123456"}, {"2", "", ""}};
  EXPECT_EQ(parse_global_tags(serialize_global_tags(tags, JsonForm::pretty)).value(), tags);
}

}  // namespace
}  // namespace corvane::data
