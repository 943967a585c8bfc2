#include "data/json_writer.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "data/utf8.hpp"

namespace corvane::data {

namespace {

constexpr std::string_view kInvalidPath = "path contains invalid UTF-8 characters";

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the stretch copied unchanged
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

// Appends objects and arrays in either form; the caller names each member and value.
class Writer {
 public:
  Writer(std::string& out, JsonForm form) : out_(out), pretty_(form == JsonForm::pretty) {}

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  void close(char bracket) {
    --depth_;
    if (!first_)
      line();  // an empty container stays on one line: "[]"
    out_ += bracket;
    first_ = false;
  }
  // Before each element of an array.
  void element() {
    if (!first_)
      out_ += ',';
    line();
    first_ = false;
  }
  // Before each member of an object; `key` needs no escaping.
  void member(std::string_view key) {
    element();
    out_ += '"';
    out_ += key;
    out_ += pretty_ ? "\": " : "\":";
  }
  void text(std::string_view value) { append_escaped(out_, value); }
  void optional_text(const std::optional<std::string>& value) {
    if (value) {
      text(*value);
    } else {
      out_ += "null";
    }
  }
  void boolean(bool value) { out_ += value ? "true" : "false"; }

 private:
  void line() {
    if (!pretty_)
      return;
    out_ += '\n';
    out_.append(2 * depth_, ' ');
  }

  std::string& out_;
  bool pretty_;
  std::size_t depth_ = 0;
  bool first_ = true;
};

bool write_profile(Writer& w, const Profile& p) {
  const std::string& dir = p.user_data_dir.native();
  if (!is_valid_utf8(dir))
    return false;
  w.open('{');
  w.member("id");
  w.text(p.id);
  w.member("name");
  w.text(p.name);
  w.member("user_data_dir");
  w.text(dir);
  w.member("unread");
  w.boolean(p.unread);
  w.member("is_logged_in");
  w.boolean(p.is_logged_in);
  w.member("number");
  w.optional_text(p.number);
  w.member("muted");
  w.boolean(p.muted);
  w.member("tags");
  w.open('[');
  for (const auto& tag : p.tags) {
    w.element();
    w.text(tag);
  }
  w.close(']');
  w.member("last_notification_date");
  w.optional_text(p.last_notification_date);
  w.close('}');
  return true;
}

void write_global_tag(Writer& w, const GlobalTag& t) {
  w.open('{');
  w.member("id");
  w.text(t.id);
  w.member("name");
  w.text(t.name);
  w.member("color");
  w.text(t.color);
  w.close('}');
}

// Room for the keys, punctuation and indentation of one record in pretty form plus its texts,
// so that a list is written into one allocation.
std::size_t size_hint(const Profile& p) {
  std::size_t size = 256 + p.id.size() + p.name.size() + p.user_data_dir.native().size();
  if (p.number)
    size += p.number->size();
  if (p.last_notification_date)
    size += p.last_notification_date->size();
  for (const auto& tag : p.tags)
    size += tag.size() + 10;
  return size;
}

std::size_t size_hint(const GlobalTag& t) {
  return 64 + t.id.size() + t.name.size() + t.color.size();
}

}  // namespace

shell::result<std::string> serialize_profile(const Profile& profile, JsonForm form) {
  std::string out;
  out.reserve(size_hint(profile));
  Writer w(out, form);
  if (!write_profile(w, profile))
    return shell::fail(std::string(kInvalidPath));
  return out;
}

std::string serialize_global_tag(const GlobalTag& tag, JsonForm form) {
  std::string out;
  out.reserve(size_hint(tag));
  Writer w(out, form);
  write_global_tag(w, tag);
  return out;
}

shell::result<std::string> serialize_profiles(const std::vector<Profile>& profiles, JsonForm form) {
  std::size_t size = 2;
  for (const auto& p : profiles)
    size += size_hint(p);
  std::string out;
  out.reserve(size);
  Writer w(out, form);
  w.open('[');
  for (const auto& p : profiles) {
    w.element();
    if (!write_profile(w, p))
      return shell::fail(std::string(kInvalidPath));
  }
  w.close(']');
  return out;
}

std::string serialize_global_tags(const std::vector<GlobalTag>& tags, JsonForm form) {
  std::size_t size = 2;
  for (const auto& t : tags)
    size += size_hint(t);
  std::string out;
  out.reserve(size);
  Writer w(out, form);
  w.open('[');
  for (const auto& t : tags) {
    w.element();
    write_global_tag(w, t);
  }
  w.close(']');
  return out;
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
