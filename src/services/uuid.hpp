#pragma once

#include <string>

namespace corvane::services {

// A fresh random version-4 UUID: 36 characters, lower-case hexadecimal in groups of
// 8-4-4-4-12.
std::string new_uuid_v4();

}  // namespace corvane::services
