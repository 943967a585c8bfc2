/*
 * Words JSON values for error messages, as in "invalid type: integer `5`, expected a string";
 * invalid_type builds its line around describe_json.
 */
#include "shell/json.hpp"

namespace shell {

std::string describe_json(const json& value) {
  using Type = json::value_t;
  switch (value.type()) {
    case Type::null:
    // A parse told not to throw gives this for malformed text; it reads as null.
    case Type::discarded:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + value.dump() + "`";
    case Type::string:
      // Bytes that are not UTF-8 become the replacement character; dump's default would throw
      // while the error is being worded.
      return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    case Type::binary:
      return "binary data";
    case Type::object:
      return "object";
    case Type::array:
      return "array";
  }
  return "a value";
}

std::string invalid_type(const json& found, std::string_view expected) {
  std::string message = "invalid type: ";
  message += describe_json(found);
  message += ", expected ";
  message += expected;
  return message;
}

}  // namespace shell
