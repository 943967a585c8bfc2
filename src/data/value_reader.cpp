/*
 * Turns JSON values that are already parsed into a profile, a global tag or a list of tags. Each
 * deserialize function makes a RecordReader for its target, read() walks the value through it by
 * way of replay(), and the record is moved out of the reader once the whole walk was accepted. A
 * refused walk gives the reader's own error text instead.
 */
#include <cstdint>

#include "data/json_reader.hpp"
#include "data/record_reader.hpp"

namespace corvane::data {

namespace {

using detail::RecordReader;
using detail::Target;

// Replays a parsed value as the events the text parser would give, so that the one set of
// rules in RecordReader serves both sources. Stops at the reader's first refusal, so the
// recursion never goes deeper than the reader's nesting limit.
bool replay(const shell::json& value, RecordReader& reader) {
  using Type = shell::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
      return reader.null();
    case Type::boolean:
      return reader.boolean(value.get<bool>());
    case Type::number_integer:
      return reader.number_integer(value.get<std::int64_t>());
    case Type::number_unsigned:
      return reader.number_unsigned(value.get<std::uint64_t>());
    case Type::number_float: {
      // The parser's float event also carries the number as it was written, which a parsed value
      // no longer has.
      static const std::string no_text;
      return reader.number_float(value.get<double>(), no_text);
    }
    case Type::string: {
      // nlohmann's string event takes a mutable reference, so the reader gets a copy and the
      // caller's value stays unchanged.
      std::string text = value.get_ref<const std::string&>();
      return reader.string(text);
    }
    case Type::binary: {
      auto bytes = value.get_binary();
      return reader.binary(bytes);
    }
    case Type::object:
      if (!reader.start_object(value.size()))
        return false;
      // An object {"id":"a"} is replayed as start_object(1), key("id"), string("a"), end_object().
      for (auto it = value.begin(); it != value.end(); ++it) {
        std::string key = it.key();
        if (!reader.key(key) || !replay(it.value(), reader))
          return false;
      }
      return reader.end_object();
    case Type::array:
      if (!reader.start_array(value.size()))
        return false;
      for (const auto& element : value) {
        if (!replay(element, reader))
          return false;
      }
      return reader.end_array();
  }
  return reader.null();
}

shell::result<void> read(const shell::json& value, RecordReader& reader) {
  if (!replay(value, reader))
    return shell::fail(reader.error());
  return {};
}

}  // namespace

shell::result<Profile> deserialize_profile(const shell::json& value) {
  RecordReader reader(Target::profile);
  // front() needs a profile in the reader, so it may run only after an accepted read.
  return read(value, reader).map([&] { return std::move(reader.profiles().front()); });
}

shell::result<GlobalTag> deserialize_global_tag(const shell::json& value) {
  RecordReader reader(Target::global_tag);
  return read(value, reader).map([&] { return std::move(reader.global_tags().front()); });
}

shell::result<std::vector<std::string>> deserialize_tags(const shell::json& value) {
  RecordReader reader(Target::tags);
  return read(value, reader).map([&] { return std::move(reader.tags()); });
}

}  // namespace corvane::data
