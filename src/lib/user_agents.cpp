#include "lib/user_agents.hpp"

#include <random>

namespace corvane::lib {

std::string_view random_user_agent() {
  // Drawn once per created view, so a fresh device each time costs nothing that matters.
  std::random_device device;
  std::uniform_int_distribution<std::size_t> index(0, USER_AGENTS.size() - 1);
  return USER_AGENTS[index(device)];
}

}  // namespace corvane::lib
