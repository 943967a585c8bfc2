#pragma once

#include <string>
#include <string_view>

namespace corvane::lib {

// `text` made fit for one line of a diagnostic, whatever it holds: the backslash as \\, line
// feed, carriage return and tab as \n, \r and \t, the other control characters (C0, DEL, C1) as
// \u00XX, and each byte that is not part of valid UTF-8 as \xXX. Everything else, non-ASCII
// characters included, is kept as it is.
std::string line_text(std::string_view text);

}  // namespace corvane::lib
