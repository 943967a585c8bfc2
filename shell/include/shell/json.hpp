#pragma once

#include <nlohmann/json.hpp>

namespace shell {

// Ordered so that an object keeps its members in the order the page wrote them.
using json = nlohmann::ordered_json;

}  // namespace shell
