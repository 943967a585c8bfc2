/*
 * Hands control to run and exits with status 0 after it returns.
 */
#include "lib/run.hpp"

int main() {
  corvane::lib::run();
}
