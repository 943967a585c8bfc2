#pragma once

// The field rules of both records, written once. They are fed as SAX events: by nlohmann's
// parser for the files' text, and by a walk over an already parsed value for the page's
// argument, so both sources read and fail alike. Internal to the module.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.hpp"

namespace corvane::data::detail {

// What one reading produces.
enum class Target : std::uint8_t { profile, global_tag, profiles, global_tags, tags };

// Arrays and objects deeper than this are refused, wherever they stand.
inline constexpr std::size_t kMaxDepth = 127;

class RecordReader {
 public:
  using json = nlohmann::json;

  explicit RecordReader(Target target);

  // The SAX interface of nlohmann::json; each returns false to stop at the first failure.
  bool null();
  bool boolean(bool value);
  bool number_integer(json::number_integer_t value);
  bool number_unsigned(json::number_unsigned_t value);
  bool number_float(json::number_float_t value, const json::string_t& text);
  bool string(json::string_t& value);
  bool binary(json::binary_t& value);
  bool start_object(std::size_t elements);
  bool key(json::string_t& key);
  bool end_object();
  bool start_array(std::size_t elements);
  bool end_array();
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& error);

  // After a stopped reading: why.
  const std::string& error() const { return error_; }
  // After a complete reading, by target: the records read (one for a single record) or the tags.
  std::vector<Profile>& profiles() { return profiles_; }
  std::vector<GlobalTag>& global_tags() { return global_tags_; }
  std::vector<std::string>& tags() { return tags_; }

 private:
  // What the next value is read as; see destination().
  enum class Dest : std::uint8_t {
    record,       // a whole Profile or GlobalTag
    list,         // the array of records
    field,        // a record's field; the field's index is in Frame::slot
    skip,         // a value read only to be dropped (unknown key, surplus element)
    skip_inner,   // anything inside a value that is being dropped
    tags,         // the value of `tags`, which must be an array
    tag_element,  // an element of the tags array
    tag_name,     // the "name" member of an object in the tags array
  };
  enum class Kind : std::uint8_t { list, record_object, record_array, tags, tag_object, skip };
  struct Frame {
    Kind kind;
    int slot = -1;           // record_object, tag_object: field of the pending value, -1 to skip
                             // record_array: elements read so far
    std::uint32_t seen = 0;  // record_object: fields read, one bit each
    std::size_t open = 0;    // skip: containers open inside the dropped value
    bool not_tags = false;   // skip: the dropped value was given as `tags`
  };
  // A scalar as a failure message names it.
  struct Found {
    enum class Kind : std::uint8_t {
      null,
      boolean,
      integer,
      unsigned_integer,
      floating,
      string,
      binary
    } kind;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double floating = 0;
    std::string_view string = {};
  };

  bool profile_records() const { return target_ == Target::profile || target_ == Target::profiles; }
  Dest destination(int& field) const;
  bool scalar(const Found& found, std::string* text);
  bool start(bool object);
  bool end();
  bool set_field(int field, const Found& found, std::string* text);
  bool finish_record(const Frame& frame);
  void value_done();
  bool fail(std::string message);
  bool invalid_type(std::string_view found, std::string_view expected);

  Target target_;
  std::vector<Frame> stack_;
  std::size_t depth_ = 0;
  bool tag_named_ = false;  // the current object in the tags array has a string "name"
  std::string tag_name_;
  Profile profile_;
  GlobalTag global_tag_;
  std::vector<Profile> profiles_;
  std::vector<GlobalTag> global_tags_;
  std::vector<std::string> tags_;
  std::string error_;
};

}  // namespace corvane::data::detail
