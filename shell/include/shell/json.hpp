#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// Ordered so that an object keeps its members in the order the page wrote them.
using json = nlohmann::ordered_json;

// How a value is named where another kind was wanted: null, boolean `true`, integer `5`,
// floating point `1.5`, string "x", object, array or binary data. Every "invalid type: "
// message of the program names values this way.
std::string describe_json(const json& value);

// "invalid type: <described value>, expected <expected>".
std::string invalid_type(const json& found, std::string_view expected);

}  // namespace shell
