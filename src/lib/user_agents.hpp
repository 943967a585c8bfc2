#pragma once

#include <array>
#include <string_view>

namespace corvane::lib {

// The user agents a messaging view may present; one is drawn for each view created.
inline constexpr std::array<std::string_view, 3> USER_AGENTS{
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/125.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:126.0) Gecko/20100101 Firefox/126.0",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/125.0.0.0 Safari/537.36 Edg/125.0.0.0",
};

// One entry of USER_AGENTS, each with probability one third.
std::string_view random_user_agent();

}  // namespace corvane::lib
