#include "data/json_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "data/utf8.hpp"

// A save writes megabytes made of short fields, so the writers avoid per-fragment overhead: one
// buffer filled through a raw pointer, constant text copied in fixed-size moves from padded
// literals, and strings scanned for escapes eight bytes at a time.

namespace corvane::data {

namespace {

constexpr std::string_view kInvalidPath = "path contains invalid UTF-8 characters";

// Lists of at least two slices' worth of profiles are written on several threads.
constexpr std::size_t kProfilesPerSlice = 1024;
constexpr std::size_t kMaxSlices = 4;

// A constant text of at most kCapacity bytes, padded so that it is always copied whole.
struct Literal {
  static constexpr std::size_t kCapacity = 48;
  std::array<char, kCapacity> bytes{};
  std::size_t size = 0;
};

Literal make_literal(std::string_view text) {
  // The longest literal is a key line at depth 2, far below the capacity.
  if (text.size() > Literal::kCapacity)
    std::abort();
  Literal literal;
  std::copy(text.begin(), text.end(), literal.bytes.begin());
  literal.size = text.size();
  return literal;
}

// Its memory is not cleared first: every byte up to next_ is written before it is read.
class Buffer {
 public:
  explicit Buffer(std::size_t size_hint)
      : bytes_(new char[size_hint]), next_(bytes_.get()), end_(next_ + size_hint) {}

  // Room for `size` more bytes; the caller then writes and hands back where it stopped.
  char* room(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size)
      grow(size);
    return next_;
  }
  void wrote(char* until) { next_ = until; }
  void put(const Literal& literal) {
    char* at = room(Literal::kCapacity);
    std::memcpy(at, literal.bytes.data(), Literal::kCapacity);
    next_ = at + literal.size;
  }

  std::size_t size() const { return static_cast<std::size_t>(next_ - bytes_.get()); }
  std::string_view text() const { return {bytes_.get(), size()}; }
  std::unique_ptr<char[]> take() && { return std::move(bytes_); }

 private:
  void grow(std::size_t size) {
    const std::size_t used = this->size();
    const auto capacity = static_cast<std::size_t>(end_ - bytes_.get());
    const std::size_t larger = std::max(capacity * 2, used + size);
    std::unique_ptr<char[]> bytes(new char[larger]);
    std::memcpy(bytes.get(), bytes_.get(), used);
    bytes_ = std::move(bytes);
    next_ = bytes_.get() + used;
    end_ = bytes_.get() + larger;
  }

  std::unique_ptr<char[]> bytes_;
  char* next_;
  char* end_;
};

// How each byte that needs escaping is written: quotation mark, reverse solidus, the five
// two-character escapes, and \u00xx in lower-case hexadecimal for the other controls.
struct Escape {
  std::array<char, 8> text{};
  std::size_t size = 0;
};

constexpr std::array<Escape, 0x60> kEscapes = [] {
  std::array<Escape, 0x60> table{};
  constexpr char hex[] = "0123456789abcdef";
  for (std::size_t c = 0; c < 0x20; ++c) {
    table[c] = {{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]}, 6};
  }
  table['\b'] = {{'\\', 'b'}, 2};
  table['\t'] = {{'\\', 't'}, 2};
  table['\n'] = {{'\\', 'n'}, 2};
  table['\f'] = {{'\\', 'f'}, 2};
  table['\r'] = {{'\\', 'r'}, 2};
  table['"'] = {{'\\', '"'}, 2};
  table['\\'] = {{'\\', '\\'}, 2};
  return table;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
constexpr std::uint64_t kFiller = 'A' * kOnes;  // stands in for bytes beyond the text

// The high bit of each byte of `word` that needs escaping. Only the lowest one is sure to be
// exact (a borrow can flag bytes above a flagged one), which is the only one used.
constexpr std::uint64_t escape_mask(std::uint64_t word) {
  auto zero_bytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t controls = (word - 0x20 * kOnes) & ~word & kHighs;
  return controls | zero_bytes(word ^ ('"' * kOnes)) | zero_bytes(word ^ ('\\' * kOnes));
}

// Writes `text` as a JSON string and tells whether all of its bytes were ASCII.
bool put_escaped(Buffer& out, std::string_view text) {
  // Each byte becomes at most six; whole words are stored up to eight bytes ahead.
  char* at = out.room(text.size() * 6 + 16);
  *at++ = '"';
  const char* from = text.data();
  const char* const end = from + text.size();
  std::uint64_t seen = 0;
  while (from < end) {
    const auto left = static_cast<std::size_t>(end - from);
    std::uint64_t word;
    std::size_t valid = 8;
    if (left >= 8) {
      std::memcpy(&word, from, 8);
    } else if (text.size() >= 8) {
      // The text's last eight bytes, with those already written shifted out.
      std::memcpy(&word, end - 8, 8);
      word = (word >> (8 * (8 - left))) | (kFiller << (8 * left));
      valid = left;
    } else {
      std::array<char, 8> bytes;
      std::memcpy(bytes.data(), &kFiller, 8);
      std::copy(from, end, bytes.begin());
      std::memcpy(&word, bytes.data(), 8);
      valid = left;
    }
    seen |= word;
    std::memcpy(at, &word, 8);
    const std::uint64_t mask = escape_mask(word);
    const std::size_t clean = mask == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(mask)) / 8;
    if (clean >= valid) {
      from += valid;
      at += valid;
      continue;
    }
    from += clean;
    at += clean;
    const Escape& escape = kEscapes[static_cast<unsigned char>(*from++)];
    std::memcpy(at, escape.text.data(), 8);
    at += escape.size;
  }
  *at++ = '"';
  out.wrote(at);
  return (seen & kHighs) == 0;
}

// The constant text around the values of one record, for one form and one depth: records are
// written by copying these literals between the values.
//
// Pretty form, for a record at depth d: "{", then for each member a line feed (after a "," from
// the second on), 2 * (d + 1) spaces, the key, ": " and the value; then a line feed, 2 * d
// spaces and "}". A non-empty array inside it puts its elements on lines of their own,
// 2 * (d + 2) spaces in, and its "]" on a line 2 * (d + 1) spaces in; an empty one is "[]".
// Compact form: the same with no line feeds, no spaces and ":" alone.
struct Layout {
  std::vector<Literal> before;  // before each member's value; the first opens the object
  Literal close;
  Literal array_open;  // for the record's non-empty arrays
  Literal array_separator;
  Literal array_close;
};

template <std::size_t N>
Layout make_layout(const std::array<std::string_view, N>& keys, bool pretty, std::size_t depth) {
  auto literal = [&](std::string_view before, std::size_t level, std::string_view after) {
    std::string text(before);
    if (pretty) {
      text += '\n';
      text.append(2 * level, ' ');
    }
    text += after;
    return make_literal(text);
  };
  Layout layout;
  for (std::size_t i = 0; i < N; ++i) {
    std::string key(1, '"');
    key += keys[i];
    key += pretty ? "\": " : "\":";
    layout.before.push_back(literal(i == 0 ? "{" : ",", depth + 1, key));
  }
  layout.close = literal("", depth, "}");
  layout.array_open = literal("[", depth + 2, "");
  layout.array_separator = literal(",", depth + 2, "");
  layout.array_close = literal("", depth + 1, "]");
  return layout;
}

constexpr std::array<std::string_view, 9> kProfileKeys = {
    "id",    "name", "user_data_dir",         "unread", "is_logged_in", "number",
    "muted", "tags", "last_notification_date"};
constexpr std::array<std::string_view, 3> kGlobalTagKeys = {"id", "name", "color"};

// A record stands alone (depth 0) or in a list (depth 1).
template <std::size_t N>
const Layout& layout_for(const std::array<std::string_view, N>& keys, JsonForm form,
                         std::size_t depth) {
  static const std::array<Layout, 4> layouts = {
      make_layout(keys, false, 0), make_layout(keys, false, 1), make_layout(keys, true, 0),
      make_layout(keys, true, 1)};
  return layouts[(form == JsonForm::pretty ? 2 : 0) + depth];
}

struct Words {
  Literal null = make_literal("null");
  Literal yes = make_literal("true");
  Literal no = make_literal("false");
  Literal empty_array = make_literal("[]");
};

const Words& words() {
  static const Words instance;
  return instance;
}

void put_optional(Buffer& out, const std::optional<std::string>& value) {
  if (value) {
    put_escaped(out, *value);
  } else {
    out.put(words().null);
  }
}

bool write_profile(Buffer& out, const Profile& p, const Layout& layout) {
  const Words& w = words();
  out.put(layout.before[0]);
  put_escaped(out, p.id);
  out.put(layout.before[1]);
  put_escaped(out, p.name);
  out.put(layout.before[2]);
  // Only a native path can lack a UTF-8 form; a plain ASCII one needs no closer look.
  const std::string& dir = p.user_data_dir.native();
  if (!put_escaped(out, dir) && !is_valid_utf8(dir))
    return false;
  out.put(layout.before[3]);
  out.put(p.unread ? w.yes : w.no);
  out.put(layout.before[4]);
  out.put(p.is_logged_in ? w.yes : w.no);
  out.put(layout.before[5]);
  put_optional(out, p.number);
  out.put(layout.before[6]);
  out.put(p.muted ? w.yes : w.no);
  out.put(layout.before[7]);
  if (p.tags.empty()) {
    out.put(w.empty_array);
  } else {
    out.put(layout.array_open);
    for (std::size_t i = 0; i < p.tags.size(); ++i) {
      if (i > 0)
        out.put(layout.array_separator);
      put_escaped(out, p.tags[i]);
    }
    out.put(layout.array_close);
  }
  out.put(layout.before[8]);
  put_optional(out, p.last_notification_date);
  out.put(layout.close);
  return true;
}

void write_global_tag(Buffer& out, const GlobalTag& t, const Layout& layout) {
  out.put(layout.before[0]);
  put_escaped(out, t.id);
  out.put(layout.before[1]);
  put_escaped(out, t.name);
  out.put(layout.before[2]);
  put_escaped(out, t.color);
  out.put(layout.close);
}

// A record's texts live in their own heap blocks, scattered over memory; in a long list,
// waiting for each in turn costs more than writing them. Asking for the texts of a record a
// few places ahead lets those waits overlap. The tags are reached through their own array, so
// their texts are asked for once the array has had time to arrive.
constexpr std::size_t kFetchAhead = 8;

void fetch(const std::string& text) {
  __builtin_prefetch(text.data());
}

void fetch_texts(const Profile& p) {
  fetch(p.id);
  fetch(p.name);
  fetch(p.user_data_dir.native());
  if (p.number)
    fetch(*p.number);
  if (p.last_notification_date)
    fetch(*p.last_notification_date);
  __builtin_prefetch(p.tags.data());
}

void fetch_tags(const Profile& p) {
  for (const auto& tag : p.tags)
    fetch(tag);
}

void fetch_texts(const GlobalTag& t) {
  fetch(t.id);
  fetch(t.name);
  fetch(t.color);
}

void fetch_tags(const GlobalTag&) {}

// The records of a list: each at depth 1 after "[" (the list's first) or ",", with a line
// feed and two spaces before it in pretty form, and "]" after the list's last, on a line of
// its own in pretty form. A list is written whole, or in consecutive slices.
template <class Record, class Write>
bool write_records(Buffer& out, std::span<const Record> records, JsonForm form, bool opens_list,
                   bool closes_list, Write write) {
  const bool pretty = form == JsonForm::pretty;
  static const Literal first[2] = {make_literal("["), make_literal("[\n  ")};
  static const Literal next[2] = {make_literal(","), make_literal(",\n  ")};
  static const Literal last[2] = {make_literal("]"), make_literal("\n]")};
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i + kFetchAhead < records.size())
      fetch_texts(records[i + kFetchAhead]);
    if (i + kFetchAhead / 2 < records.size())
      fetch_tags(records[i + kFetchAhead / 2]);
    out.put(i == 0 && opens_list ? first[pretty] : next[pretty]);
    if (!write(records[i]))
      return false;
  }
  if (closes_list)
    out.put(last[pretty]);
  return true;
}

// Room for the records' constant text in pretty form and their texts, plus what the longest
// text may ask for while it is escaped, so that the buffer normally never grows.
struct SizeHint {
  std::size_t total = 64;
  std::size_t longest = 0;

  void text(std::size_t size, std::size_t overhead) {
    total += size + overhead;
    longest = std::max(longest, size);
  }
  void add(const Profile& p) {
    total += 200;
    text(p.id.size(), 0);
    text(p.name.size(), 0);
    text(p.user_data_dir.native().size(), 0);
    if (p.number)
      text(p.number->size(), 0);
    if (p.last_notification_date)
      text(p.last_notification_date->size(), 0);
    for (const auto& tag : p.tags)
      text(tag.size(), 10);
  }
  void add(const GlobalTag& t) {
    total += 64;
    text(t.id.size(), 0);
    text(t.name.size(), 0);
    text(t.color.size(), 0);
  }
  std::size_t size() const { return total + 6 * longest + 16; }
};

template <class Record>
std::size_t list_size_hint(std::span<const Record> records) {
  SizeHint hint;
  for (const auto& record : records)
    hint.add(record);
  return hint.size();
}

template <class Record>
std::size_t size_hint(const Record& record) {
  SizeHint hint;
  hint.add(record);
  return hint.size();
}

}  // namespace

shell::result<std::string> serialize_profile(const Profile& profile, JsonForm form) {
  Buffer out(size_hint(profile));
  if (!write_profile(out, profile, layout_for(kProfileKeys, form, 0))) {
    return shell::fail(std::string(kInvalidPath));
  }
  return std::string(out.text());
}

std::string serialize_global_tag(const GlobalTag& tag, JsonForm form) {
  Buffer out(size_hint(tag));
  write_global_tag(out, tag, layout_for(kGlobalTagKeys, form, 0));
  return std::string(out.text());
}

WrittenText::WrittenText(std::string_view text) {
  std::unique_ptr<char[]> bytes(new char[text.size()]);
  std::memcpy(bytes.get(), text.data(), text.size());
  add(std::move(bytes), text.size());
}

void WrittenText::add(std::unique_ptr<char[]> bytes, std::size_t size) {
  pieces_.push_back(std::string_view(bytes.get(), size));
  storage_.push_back(std::move(bytes));
  size_ += size;
}

std::string WrittenText::joined() const {
  std::string text;
  text.reserve(size_);
  for (const auto piece : pieces_)
    text += piece;
  return text;
}

shell::result<WrittenText> serialize_profiles_in_pieces(const std::vector<Profile>& profiles,
                                                        JsonForm form) {
  if (profiles.empty())
    return WrittenText("[]");
  const std::span<const Profile> all(profiles);
  // Large lists are bound by fetching thousands of scattered records from memory; a few
  // threads, each writing a slice, overlap that wait. Small lists never start a thread.
  std::size_t slices = std::min<std::size_t>(
      {kMaxSlices, profiles.size() / kProfilesPerSlice, std::thread::hardware_concurrency()});
  if (slices < 2)
    slices = 1;
  std::vector<std::optional<Buffer>> parts(slices);
  auto write_slice = [&](std::size_t index) {
    const std::size_t begin = all.size() * index / slices;
    const std::size_t end = all.size() * (index + 1) / slices;
    const auto slice = all.subspan(begin, end - begin);
    Buffer out(list_size_hint(slice));
    const Layout& layout = layout_for(kProfileKeys, form, 1);
    if (write_records(out, slice, form, index == 0, index + 1 == slices,
                      [&](const Profile& p) { return write_profile(out, p, layout); })) {
      parts[index] = std::move(out);
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t index = 1; index < slices; ++index) {
      try {
        helpers.emplace_back(write_slice, index);
      } catch (const std::system_error&) {
        write_slice(index);  // no thread to be had: write it here
      }
    }
    write_slice(0);
  }
  WrittenText text;
  for (auto& part : parts) {
    if (!part)
      return shell::fail(std::string(kInvalidPath));
    const std::size_t size = part->size();
    text.add(std::move(*part).take(), size);
  }
  return text;
}

shell::result<std::string> serialize_profiles(const std::vector<Profile>& profiles, JsonForm form) {
  return serialize_profiles_in_pieces(profiles, form).map([](const WrittenText& text) {
    return text.joined();
  });
}

std::string serialize_global_tags(const std::vector<GlobalTag>& tags, JsonForm form) {
  if (tags.empty())
    return "[]";
  const std::span<const GlobalTag> all(tags);
  Buffer out(list_size_hint(all));
  const Layout& layout = layout_for(kGlobalTagKeys, form, 1);
  write_records(out, all, form, true, true, [&](const GlobalTag& t) {
    write_global_tag(out, t, layout);
    return true;
  });
  return std::string(out.text());
}

shell::result<shell::json> profile_to_json(const Profile& p) {
  const std::string& dir = p.user_data_dir.native();
  if (!is_valid_utf8(dir))
    return shell::fail(std::string(kInvalidPath));
  auto optional_text = [](const std::optional<std::string>& value) {
    return value ? shell::json(*value) : shell::json(nullptr);
  };
  shell::json value = shell::json::object();
  value["id"] = p.id;
  value["name"] = p.name;
  value["user_data_dir"] = dir;
  value["unread"] = p.unread;
  value["is_logged_in"] = p.is_logged_in;
  value["number"] = optional_text(p.number);
  value["muted"] = p.muted;
  value["tags"] = p.tags;
  value["last_notification_date"] = optional_text(p.last_notification_date);
  return value;
}

}  // namespace corvane::data
