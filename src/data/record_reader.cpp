/*
 * Turns a stream of SAX events into profiles, global tags or a plain tag list, checking the field
 * rules as the events arrive. Each scalar goes to scalar() and each opening bracket to start();
 * both ask destination() what the next value means, from the target and the innermost frame on the
 * stack. key() picks the field a value belongs to, value_done() moves past it, and end() closes
 * the container and stores a finished record. The first failure leaves its text in error_ and
 * returns false, so results are complete only after a reading in which no event returned false.
 */
#include "data/record_reader.hpp"

#include <array>
#include <span>
#include <utility>

#include "shell/json.hpp"

namespace corvane::data::detail {

namespace {

// text and path pass the same check in set_field(), where the conversion to a path is chosen by
// field index. tags stands apart: destination() routes it away from the scalar fields.
enum class FieldType : std::uint8_t { text, path, boolean, optional_text, tags };

// The two flags differ for the optional texts: `number` may be missing from an object, but the
// array form needs an element in its place, null if there is no value, because later elements are
// found by position.
struct Field {
  std::string_view key;
  FieldType type;
  bool default_in_object;  // may be left out of the object form
  bool default_in_array;   // may be left off the end of the array form
};

// In member order of the records: the array form's positions and the order in which a
// missing field is reported.
constexpr std::array<Field, 9> kProfileFields{{
    {"id", FieldType::text, false, false},
    {"name", FieldType::text, false, false},
    {"user_data_dir", FieldType::path, false, false},
    {"unread", FieldType::boolean, true, true},
    {"is_logged_in", FieldType::boolean, true, true},
    {"number", FieldType::optional_text, true, false},
    {"muted", FieldType::boolean, true, true},
    {"tags", FieldType::tags, false, false},
    {"last_notification_date", FieldType::optional_text, true, false},
}};
// set_field() relies on every entry here being text and on this order matching its list of
// members.
constexpr std::array<Field, 3> kGlobalTagFields{{
    {"id", FieldType::text, false, false},
    {"name", FieldType::text, false, false},
    {"color", FieldType::text, false, false},
}};

// Unlike the texts of invalid_type(), this one doesn't name what was found, so a number and an
// object given as tags fail with the same words.
constexpr std::string_view kNotTags = "Expected array for tags";

}  // namespace

RecordReader::RecordReader(Target target) : target_(target) {
  // At most five frames are open at once: list, record, tags, tag object and a dropped value.
  // Containers inside a dropped value are counted in its frame rather than pushed, so the stack
  // doesn't grow with the input's depth.
  stack_.reserve(8);
}

// Failure texts. An invalid type reads "invalid type: <found>, expected <expected>", where
// <found> is one of: null | boolean `true` | integer `5` | floating point `1.5` |
// string "x" (escaped as the writers do) | object | array | binary data; and <expected> is
// "a string", "a boolean", "a string or null", "an array", "struct Profile" or "struct GlobalTag".
bool RecordReader::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool RecordReader::invalid_type(std::string_view found, std::string_view expected) {
  std::string message = "invalid type: ";
  message += found;
  message += ", expected ";
  message += expected;
  return fail(std::move(message));
}

namespace {

std::span<const Field> fields_of(bool profile) {
  if (profile)
    return kProfileFields;
  return kGlobalTagFields;
}

std::string_view record_name(bool profile) {
  return profile ? "Profile" : "GlobalTag";
}

}  // namespace

// Sets `field` only when it returns Dest::field or Dest::tags. In the array form a slot past the
// table means a surplus element: it is dropped here but still counted, and finish_record() refuses
// the record for its length.
RecordReader::Dest RecordReader::destination(int& field) const {
  if (stack_.empty()) {
    switch (target_) {
      case Target::profile:
      case Target::global_tag:
        return Dest::record;
      case Target::profiles:
      case Target::global_tags:
        return Dest::list;
      case Target::tags:
        return Dest::tags;
    }
  }
  const Frame& top = stack_.back();
  const auto fields = fields_of(profile_records());
  switch (top.kind) {
    case Kind::list:
      return Dest::record;
    case Kind::record_object:
    case Kind::record_array:
      if (top.slot < 0 || static_cast<std::size_t>(top.slot) >= fields.size())
        return Dest::skip;
      field = top.slot;
      return fields[static_cast<std::size_t>(field)].type == FieldType::tags ? Dest::tags
                                                                             : Dest::field;
    case Kind::tags:
      return Dest::tag_element;
    case Kind::tag_object:
      return top.slot == 1 ? Dest::tag_name : Dest::skip;
    case Kind::skip:
      return Dest::skip_inner;
  }
  return Dest::skip_inner;
}

namespace {

// Named by the one scheme every "invalid type: " message uses.
std::string describe(const auto& found) {
  using K = std::remove_cvref_t<decltype(found.kind)>;
  switch (found.kind) {
    case K::null:
      return shell::describe_json(nullptr);
    case K::boolean:
      return shell::describe_json(found.boolean);
    case K::integer:
      return shell::describe_json(found.integer);
    case K::unsigned_integer:
      return shell::describe_json(found.unsigned_integer);
    case K::floating:
      return shell::describe_json(found.floating);
    case K::string:
      return shell::describe_json(std::string(found.string));
    case K::binary:
      return shell::describe_json(shell::json::binary({}));
  }
  return "a value";
}

}  // namespace

// `text` is null for everything but a string, and for a string it is the same storage that
// found.string views. Any message must therefore be built before *text is moved from.
bool RecordReader::scalar(const Found& found, std::string* text) {
  int field = -1;
  switch (destination(field)) {
    case Dest::record:
      return invalid_type(describe(found), "struct " + std::string(record_name(profile_records())));
    case Dest::list:
      return invalid_type(describe(found), "an array");
    case Dest::field:
      if (!set_field(field, found, text))
        return false;
      value_done();
      return true;
    case Dest::skip:
      value_done();
      return true;
    case Dest::skip_inner:
      return true;
    // A scalar can be refused at once, as nothing of it is left to read; start() and end() handle
    // an object in this place.
    case Dest::tags:
      return fail(std::string(kNotTags));
    case Dest::tag_element:
      // Elements that are neither strings nor objects with a string name are dropped without
      // failing: ["a", 5, {"name": "b"}] gives the tags a and b.
      if (found.kind == Found::Kind::string) {
        (target_ == Target::tags ? tags_ : profile_.tags).push_back(std::move(*text));
      }
      return true;
    case Dest::tag_name:
      // The last "name" counts, as it would in a parsed value.
      tag_named_ = found.kind == Found::Kind::string;
      if (tag_named_)
        tag_name_ = std::move(*text);
      value_done();
      return true;
  }
  return true;
}

// Checks the type first and assigns second, so a refused value leaves the record untouched and
// *text intact for the message.
bool RecordReader::set_field(int field, const Found& found, std::string* text) {
  const bool profile = profile_records();
  const Field& rule = fields_of(profile)[static_cast<std::size_t>(field)];
  const bool is_string = found.kind == Found::Kind::string;
  switch (rule.type) {
    case FieldType::text:
    case FieldType::path:
      if (!is_string)
        return invalid_type(describe(found), "a string");
      break;
    case FieldType::boolean:
      if (found.kind != Found::Kind::boolean)
        return invalid_type(describe(found), "a boolean");
      break;
    case FieldType::optional_text:
      if (!is_string && found.kind != Found::Kind::null) {
        return invalid_type(describe(found), "a string or null");
      }
      break;
    case FieldType::tags:
      return fail(std::string(kNotTags));
  }
  auto optional_text = [&] {
    return is_string ? std::optional<std::string>(std::move(*text)) : std::nullopt;
  };
  if (!profile) {
    // Indexed by position in kGlobalTagFields. The dereference of text holds because the type
    // check above has let only strings through for these fields.
    std::string* slots[] = {&global_tag_.id, &global_tag_.name, &global_tag_.color};
    *slots[field] = std::move(*text);
    return true;
  }
  // The case numbers are positions in kProfileFields, so reordering or inserting a field there
  // means renumbering here. Position 7, the tags, is filled element by element in scalar() and
  // end() instead.
  switch (field) {
    case 0:
      profile_.id = std::move(*text);
      break;
    case 1:
      profile_.name = std::move(*text);
      break;
    case 2:
      profile_.user_data_dir = std::filesystem::path(std::move(*text));
      break;
    case 3:
      profile_.unread = found.boolean;
      break;
    case 4:
      profile_.is_logged_in = found.boolean;
      break;
    case 5:
      profile_.number = optional_text();
      break;
    case 6:
      profile_.muted = found.boolean;
      break;
    case 8:
      profile_.last_notification_date = optional_text();
      break;
    default:
      break;
  }
  return true;
}

bool RecordReader::start(bool object) {
  // Counts every open container, dropped ones included: the 127th level is accepted and the 128th
  // fails. end() takes the level back.
  if (++depth_ > kMaxDepth)
    return fail("nesting deeper than 127 levels");
  int field = -1;
  switch (destination(field)) {
    case Dest::record:
      stack_.push_back(
          {.kind = object ? Kind::record_object : Kind::record_array, .slot = object ? -1 : 0});
      // A fresh record for each start: the previous one was moved from, and fields left out of an
      // object keep the values set here.
      if (profile_records()) {
        profile_ = Profile{};
      } else {
        global_tag_ = GlobalTag{};
      }
      return true;
    case Dest::list:
      if (object)
        return invalid_type("object", "an array");
      stack_.push_back({Kind::list});
      return true;
    case Dest::field: {
      const auto type = fields_of(profile_records())[static_cast<std::size_t>(field)].type;
      const char* expected = type == FieldType::boolean         ? "a boolean"
                             : type == FieldType::optional_text ? "a string or null"
                                                                : "a string";
      return invalid_type(object ? "object" : "array", expected);
    }
    case Dest::skip:
      stack_.push_back({.kind = Kind::skip, .open = 1});
      return true;
    case Dest::skip_inner:
      // No new frame for a nested container. For an unknown key with the value [[1], {}], open
      // goes 1, 2, 1, 2, 1, 0, and the frame goes away at 0.
      ++stack_.back().open;
      return true;
    case Dest::tags:
      // The whole value is read before it is refused, as for any other value.
      if (object) {
        stack_.push_back({.kind = Kind::skip, .open = 1, .not_tags = true});
      } else {
        stack_.push_back({Kind::tags});
      }
      return true;
    case Dest::tag_element:
      if (object) {
        stack_.push_back({Kind::tag_object});
        tag_named_ = false;
      } else {
        stack_.push_back({.kind = Kind::skip, .open = 1});
      }
      return true;
    case Dest::tag_name:
      // A container is no string, so it also cancels an earlier "name" of the same object.
      tag_named_ = false;
      stack_.push_back({.kind = Kind::skip, .open = 1});
      return true;
  }
  return true;
}

bool RecordReader::end() {
  --depth_;
  Frame& top = stack_.back();
  switch (top.kind) {
    case Kind::skip: {
      if (--top.open > 0)
        return true;
      // Copied out because `top` refers to the frame that the next line removes.
      const bool not_tags = top.not_tags;
      stack_.pop_back();
      if (not_tags)
        return fail(std::string(kNotTags));
      break;
    }
    case Kind::record_object:
    case Kind::record_array: {
      // Runs while the frame is still on the stack, since it needs the fields seen or the elements
      // counted.
      if (!finish_record(top))
        return false;
      stack_.pop_back();
      if (profile_records()) {
        profiles_.push_back(std::move(profile_));
      } else {
        global_tags_.push_back(std::move(global_tag_));
      }
      break;
    }
    case Kind::tag_object:
      stack_.pop_back();
      // The tag is added only when its object closes, because a later "name" may still replace it
      // or, if not a string, cancel it.
      if (tag_named_)
        (target_ == Target::tags ? tags_ : profile_.tags).push_back(std::move(tag_name_));
      tag_named_ = false;
      return true;
    case Kind::list:
    case Kind::tags:
      stack_.pop_back();
      break;
  }
  value_done();
  return true;
}

// In an object the first missing field in table order is reported, whatever order the input used:
// without `id` and `name`, the message names `id`.
bool RecordReader::finish_record(const Frame& frame) {
  const bool profile = profile_records();
  const auto fields = fields_of(profile);
  if (frame.kind == Kind::record_object) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!(frame.seen & (1u << i)) && !fields[i].default_in_object) {
        return fail("missing field `" + std::string(fields[i].key) + "`");
      }
    }
    return true;
  }
  // Left-off booleans read as false; the first other left-off element is the length reported.
  auto length = static_cast<std::size_t>(frame.slot);
  // A profile array of 3 elements steps over `unread` and `is_logged_in` and stops at `number`, so
  // the length reported is 5. The loop has no bound of its own: the last field of each table must
  // not be default_in_array. That also means a short array is refused in any case, and the flag
  // affects just the number reported. Surplus elements skip this step, so 10 elements report 10.
  if (length < fields.size()) {
    while (fields[length].default_in_array)
      ++length;
  }
  if (length == fields.size())
    return true;
  return fail("invalid length " + std::to_string(length) + ", expected struct " +
              std::string(record_name(profile)) + " with " + std::to_string(fields.size()) +
              " elements");
}

// Called once the value is complete, with the enclosing frame on top. An array moves to its next
// position; an object forgets its field until key() sets one again. Lists and tag arrays keep no
// position, so nothing changes for them.
void RecordReader::value_done() {
  if (stack_.empty())
    return;
  Frame& top = stack_.back();
  if (top.kind == Kind::record_array) {
    ++top.slot;
  } else if (top.kind == Kind::record_object || top.kind == Kind::tag_object) {
    top.slot = -1;
  }
}

bool RecordReader::null() {
  return scalar({.kind = Found::Kind::null}, nullptr);
}

bool RecordReader::boolean(bool value) {
  return scalar({.kind = Found::Kind::boolean, .boolean = value}, nullptr);
}

bool RecordReader::number_integer(json::number_integer_t value) {
  return scalar({.kind = Found::Kind::integer, .integer = value}, nullptr);
}

bool RecordReader::number_unsigned(json::number_unsigned_t value) {
  return scalar({.kind = Found::Kind::unsigned_integer, .unsigned_integer = value}, nullptr);
}

bool RecordReader::number_float(json::number_float_t value, const json::string_t&) {
  return scalar({.kind = Found::Kind::floating, .floating = value}, nullptr);
}

bool RecordReader::string(json::string_t& value) {
  // The view serves failure messages and the pointer lets the text be moved into the record, so
  // the caller's string may be left emptied.
  return scalar({.kind = Found::Kind::string, .string = value}, &value);
}

bool RecordReader::binary(json::binary_t&) {
  return scalar({.kind = Found::Kind::binary}, nullptr);
}

bool RecordReader::start_object(std::size_t) {
  return start(true);
}
bool RecordReader::start_array(std::size_t) {
  return start(false);
}
bool RecordReader::end_object() {
  return end();
}
bool RecordReader::end_array() {
  return end();
}

bool RecordReader::key(json::string_t& key) {
  Frame& top = stack_.back();
  if (top.kind == Kind::tag_object) {
    // Repeated keys are allowed in a tag object, unlike in a record.
    top.slot = key == "name" ? 1 : -1;
    return true;
  }
  // Keys inside a dropped value have no meaning and must not touch its frame.
  if (top.kind != Kind::record_object)
    return true;
  const auto fields = fields_of(profile_records());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].key != key)
      continue;
    // Decided on the key alone, before its value is read.
    if (top.seen & (1u << i))
      return fail("duplicate field `" + key + "`");
    // One bit per table position, so a table can hold at most 32 fields. Marking at the key is
    // enough for finish_record(), because a value of the wrong type stops the reading before the
    // object ends.
    top.seen |= 1u << i;
    top.slot = static_cast<int>(i);
    return true;
  }
  // An unknown key has its value dropped. It leaves no mark in `seen`, so repeating it is not a
  // failure.
  top.slot = -1;
  return true;
}

bool RecordReader::parse_error(std::size_t, const std::string&,
                               const nlohmann::detail::exception& error) {
  // Drop the library's "[json.exception.parse_error.101] " tag; the rest reads as a sentence.
  std::string_view text = error.what();
  if (const auto end = text.find("] ");
      !text.empty() && text.front() == '[' && end != std::string_view::npos) {
    text.remove_prefix(end + 2);
  }
  return fail(std::string(text));
}

}  // namespace corvane::data::detail
