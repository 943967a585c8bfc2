#include "lib/line_text.hpp"

#include <cstdint>

namespace corvane::lib {

namespace {

constexpr char hex[] = "0123456789abcdef";

void append_escape(std::string& out, const char* prefix, std::uint32_t value) {
  out += prefix;
  out += hex[(value >> 4) & 0xF];
  out += hex[value & 0xF];
}

// The length of the valid UTF-8 sequence at the front of `text` (of a character of two bytes
// or more) and its code point; length 0 when the front is not one.
std::size_t decode(std::string_view text, std::uint32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (code_point < minimum || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
      code_point > 0x10FFFF)
    return 0;
  return length;
}

}  // namespace

std::string line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x80) {
      if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\t')
        out += "\\t";
      else if (c < 0x20 || c == 0x7F)
        append_escape(out, "\\u00", c);
      else
        out += static_cast<char>(c);
      text.remove_prefix(1);
      continue;
    }
    std::uint32_t code_point = 0;
    const std::size_t length = decode(text, code_point);
    if (length == 0) {
      append_escape(out, "\\x", c);
      text.remove_prefix(1);
    } else if (code_point <= 0x9F) {
      append_escape(out, "\\u00", code_point);
      text.remove_prefix(length);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace corvane::lib
