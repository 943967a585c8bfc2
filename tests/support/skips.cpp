#include "skips.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace corvane::testing {

bool can_become(uid_t uid) {
  if (::geteuid() != 0)
    return false;
  // "inside outside count" rows; a user namespace of root's own maps only some ids.
  std::ifstream map("/proc/self/uid_map");
  for (unsigned long long inside, outside, count; map >> inside >> outside >> count;) {
    if (uid >= inside && uid - inside < count)
      return true;
  }
  return false;
}

std::string skip_note(SkipCause cause, std::string_view reason) {
  const char* log = std::getenv("CORVANE_SKIP_LOG");
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (log && *log && test) {
    const std::string line = std::string(cause == SkipCause::privileges ? "privileges" : "other") +
                             '\t' + test->test_suite_name() + '.' + test->name() + '\t' +
                             std::string(reason) + '\n';
    // One write in append mode, so that lines of tests running side by side do not mix.
    const int file = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0) {
      (void)!::write(file, line.data(), line.size());
      ::close(file);
    }
  }
  return std::string(reason);
}

}  // namespace corvane::testing
