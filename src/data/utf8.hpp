#pragma once

#include <cstddef>
#include <string_view>

namespace corvane::data {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The length in bytes of the well-formed UTF-8 character that `bytes` begins with (1 to 4), or
// 0 when it begins with none (or is empty).
std::size_t utf8_sequence_length(std::string_view bytes);

}  // namespace corvane::data
