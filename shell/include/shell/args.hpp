#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "shell/invoke.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace shell {

// Reads a command's arguments by key from the object a page sent. Every failure reads
// "invalid args `<key>` for command `<command>`: <reason>". A payload that is not an object
// has no keys; a bytes payload has no value for any key. Keys that are not asked for are
// ignored.
class Args {
 public:
  Args(std::string_view command, const std::variant<json, Bytes>& payload)
      : command_(command), payload_(&payload) {}
  explicit Args(const Invoke& invoke) : Args(invoke.command, invoke.payload) {}

  // A string, the empty one included.
  result<std::string> text(std::string_view key) const;
  // A string; null or a missing key give none.
  result<std::optional<std::string>> optional_text(std::string_view key) const;
  // Any JSON number, as a 64-bit float.
  result<double> number(std::string_view key) const;
  result<bool> boolean(std::string_view key) const;
  // A whole number from 0 up.
  result<std::uint64_t> unsigned_integer(std::string_view key) const;
  // Any value; a missing key gives null.
  result<json> any(std::string_view key) const;

  // The value under a required key, read by `read`, whose failure text becomes the reason.
  template <class Read>
  auto value(std::string_view key, Read&& read) const
      -> decltype(std::forward<Read>(read)(std::declval<const json&>())) {
    auto found = required(key);
    if (!found)
      return fail(std::move(found.error()));
    auto read_value = std::forward<Read>(read)(**found);
    if (!read_value)
      return fail(error(key, read_value.error()));
    return read_value;
  }

 private:
  // The value under the key; a missing key or a bytes payload is an error.
  result<const json*> required(std::string_view key) const;
  // The value under the key, or null for a missing key; a bytes payload is an error.
  result<const json*> optional(std::string_view key) const;
  std::string error(std::string_view key, std::string_view reason) const;
  const json* lookup(std::string_view key) const;

  std::string_view command_;
  const std::variant<json, Bytes>* payload_;
};

}  // namespace shell
