#pragma once

// What every target stops on: a broken promise of the code under test is a crash, so that
// libFuzzer keeps the input that shows it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace corvane::fuzz {

[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds)
    broken(what, detail);
}

}  // namespace corvane::fuzz
