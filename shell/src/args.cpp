/*
 * Reads a command's named arguments from a payload that holds either JSON or raw bytes, and words
 * the errors when they do not fit. Some readers pass value() a converter that checks the JSON
 * type; optional_text and any go through optional(), which turns an absent key into JSON null.
 */
#include "shell/args.hpp"

namespace shell {

namespace {
const json null_value;
}  // namespace

std::string Args::error(std::string_view key, std::string_view reason) const {
  std::string message = "invalid args `";
  message += key;
  message += "` for command `";
  message += command_;
  message += "`: ";
  message += reason;
  return message;
}

const json* Args::lookup(std::string_view key) const {
  // The caller must rule out a bytes payload first, because std::get throws on the wrong
  // alternative. JSON that is not an object, such as an array, counts as lacking the key. The
  // pointer returned points into the payload and must not outlive it.
  const json& object = std::get<json>(*payload_);
  if (!object.is_object())
    return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

result<const json*> Args::required(std::string_view key) const {
  if (std::holds_alternative<Bytes>(*payload_)) {
    return fail(error(key, "command " + std::string(command_) + " expected a value for key " +
                               std::string(key) + " but the IPC call used a bytes payload"));
  }
  const json* found = lookup(key);
  if (!found) {
    return fail(error(
        key, "command " + std::string(command_) + " missing required key " + std::string(key)));
  }
  return found;
}

result<const json*> Args::optional(std::string_view key) const {
  // Called for its error alone: required() fails on a bytes payload, so such a call is not
  // mistaken for one that left the key out.
  if (std::holds_alternative<Bytes>(*payload_))
    return required(key);
  const json* found = lookup(key);
  return found ? found : &null_value;
}

result<std::string> Args::text(std::string_view key) const {
  return value(key, [](const json& v) -> result<std::string> {
    if (!v.is_string())
      return fail(invalid_type(v, "a string"));
    return v.get<std::string>();
  });
}

result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  auto found = optional(key);
  if (!found)
    return fail(std::move(found.error()));
  const json& v = **found;
  // An absent key and an explicit null arrive here alike, and both mean no text.
  if (v.is_null())
    return std::optional<std::string>();
  if (!v.is_string())
    return fail(error(key, invalid_type(v, "a string or null")));
  return std::optional<std::string>(v.get<std::string>());
}

result<double> Args::number(std::string_view key) const {
  return value(key, [](const json& v) -> result<double> {
    if (!v.is_number())
      return fail(invalid_type(v, "a number"));
    return v.get<double>();
  });
}

result<bool> Args::boolean(std::string_view key) const {
  return value(key, [](const json& v) -> result<bool> {
    if (!v.is_boolean())
      return fail(invalid_type(v, "a boolean"));
    return v.get<bool>();
  });
}

result<std::uint64_t> Args::unsigned_integer(std::string_view key) const {
  return value(key, [](const json& v) -> result<std::uint64_t> {
    // Parsed JSON stores 5 as unsigned, -1 as signed and 5.0 as floating point, so only the first
    // passes.
    if (v.is_number_unsigned())
      return v.get<std::uint64_t>();
    return fail(invalid_type(v, "an unsigned integer"));
  });
}

result<json> Args::any(std::string_view key) const {
  auto found = optional(key);
  if (!found)
    return fail(std::move(found.error()));
  return **found;
}

}  // namespace shell
