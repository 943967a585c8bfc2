#pragma once

#include <string>
#include <tl/expected.hpp>

namespace shell {

// Errors travel as values carrying the text that reaches the user or the page.
template <class T>
using result = tl::expected<T, std::string>;

inline tl::unexpected<std::string> fail(std::string message) {
  return tl::unexpected<std::string>(std::move(message));
}

}  // namespace shell
