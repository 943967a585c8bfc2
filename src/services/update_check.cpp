#include "services/update_check.hpp"

namespace corvane::services {

shell::result<void> check_for_updates(const shell::AppHandle&) {
  return shell::fail("the updater is not configured");
}

}  // namespace corvane::services
