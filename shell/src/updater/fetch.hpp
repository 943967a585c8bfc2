#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell::updater {

// Called once per received piece of the body, in order, with the length the server announced.
using PieceCallback =
    std::function<void(std::string_view piece, std::optional<std::uint64_t> announced)>;

// Whether `url` is an https address (the scheme compared without regard to case).
bool is_https(std::string_view url);

// GETs an https address, following redirects to https addresses only, with the server's
// certificate checked against the system's store. Only a 2xx answer gives its body; a body
// shorter than its announced length is a failure, and so is one longer than `limit` bytes, or
// announced as longer, which is refused before any of it is read. An exception thrown by
// `on_piece` ends the transfer and is thrown on.
result<std::string> fetch_https(const std::string& url, std::uint64_t limit,
                                const PieceCallback& on_piece = {});

}  // namespace shell::updater
