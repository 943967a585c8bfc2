#pragma once

// What a test may do as to users, and how it skips what this run cannot do. Every skip is also
// written to the file that $CORVANE_SKIP_LOG names, for the test command's summary.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "child_process.hpp"

namespace corvane::testing {

// Whether this process may become `uid`: it is root, and `uid` exists in its user namespace.
bool can_become(uid_t uid);

// Why a test is skipped: `privileges` where only root could run it, `other` otherwise.
enum class SkipCause { privileges, other };

// Logs the running test's skip and gives back the reason, for GTEST_SKIP() to print.
std::string skip_note(SkipCause cause, std::string_view reason);

}  // namespace corvane::testing

// Skips the running test unless this process can act as a second user (root can).
#define CORVANE_SKIP_WITHOUT_SECOND_USER()                                                 \
  if (!::corvane::testing::can_become(::corvane::testing::kNobody))                        \
  GTEST_SKIP() << ::corvane::testing::skip_note(::corvane::testing::SkipCause::privileges, \
                                                "it acts as a second user, which only root can")
