/*
 * Escapes text one UTF-8 character at a time, copying printable characters whole.
 */
#include "lib/line_text.hpp"

#include "data/utf8.hpp"

namespace corvane::lib {

namespace {

void append_escape(std::string& out, const char* prefix, unsigned char value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += prefix;
  out += hex[value >> 4];
  out += hex[value & 0xF];
}

}  // namespace

std::string line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    const std::size_t length = data::utf8_sequence_length(text);
    if (length == 0) {
      // Drops one byte only, so the scan resumes at the very next one: byte FF before "a" gives
      // \xffa.
      append_escape(out, "\\x", c);
      text.remove_prefix(1);
      continue;
    }
    if (c == '\\')
      out += "\\\\";  // else a server's own "\n" would read as an escaped line feed
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F)
      append_escape(out, "\\u00", c);
    else if (c == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F)
      append_escape(out, "\\u00", static_cast<unsigned char>(text[1]));  // C1: U+0080 to U+009F
    else
      out += text.substr(0, length);
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace corvane::lib
