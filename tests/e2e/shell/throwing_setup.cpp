// The program as run() assembles it, with a setup hook that throws: start-up must end with the
// setup failure's line and status, not an abort.
#include <stdexcept>
#include <utility>

#include "lib/run.hpp"

int main() {
  auto builder = corvane::lib::assemble();
  builder.setup([](const shell::AppHandle&) -> shell::result<void> {
    throw std::runtime_error("the hook threw");
  });
  corvane::lib::run_with(std::move(builder), {});
}
