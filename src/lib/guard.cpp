/*
 * Rethrows a caught exception so that its type can decide which text is returned.
 */
#include "lib/guard.hpp"

namespace corvane::lib {

std::string exception_text(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(std::move(thrown));
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown exception";
  }
}

}  // namespace corvane::lib
