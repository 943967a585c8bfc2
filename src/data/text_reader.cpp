#include "data/json_reader.hpp"
#include "data/record_reader.hpp"

namespace corvane::data {

namespace {

using detail::RecordReader;
using detail::Target;

shell::result<void> read(std::string_view text, RecordReader& reader) {
  // nlohmann skips a leading byte-order mark without a word; the files must not have one.
  if (text.starts_with("\xEF\xBB\xBF"))
    return shell::fail("unexpected byte-order mark");
  // nlohmann takes a NUL for the end of input and would not look at what follows it. A raw
  // NUL is never valid JSON, so its mere presence fails the text.
  if (text.find('\0') != std::string_view::npos)
    return shell::fail("unexpected NUL byte");
  const char* begin = text.data();
  if (!nlohmann::json::sax_parse(begin, begin + text.size(), &reader,
                                 nlohmann::json::input_format_t::json, /*strict=*/true,
                                 /*ignore_comments=*/false)) {
    return shell::fail(reader.error());
  }
  return {};
}

}  // namespace

shell::result<Profile> parse_profile(std::string_view text) {
  RecordReader reader(Target::profile);
  return read(text, reader).map([&] { return std::move(reader.profiles().front()); });
}

shell::result<GlobalTag> parse_global_tag(std::string_view text) {
  RecordReader reader(Target::global_tag);
  return read(text, reader).map([&] { return std::move(reader.global_tags().front()); });
}

shell::result<std::vector<std::string>> parse_tags(std::string_view text) {
  RecordReader reader(Target::tags);
  return read(text, reader).map([&] { return std::move(reader.tags()); });
}

shell::result<std::vector<Profile>> parse_profiles(std::string_view text) {
  RecordReader reader(Target::profiles);
  return read(text, reader).map([&] { return std::move(reader.profiles()); });
}

shell::result<std::vector<GlobalTag>> parse_global_tags(std::string_view text) {
  RecordReader reader(Target::global_tags);
  return read(text, reader).map([&] { return std::move(reader.global_tags()); });
}

}  // namespace corvane::data
