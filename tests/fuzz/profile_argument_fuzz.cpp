// The reader of update_profile's `profile` argument, which gets a value the page's JSON made,
// and the tolerant reader of `tags` inside it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "data/json_reader.hpp"
#include "data/json_writer.hpp"

using namespace corvane;

namespace {

void check_tags(const nlohmann::json& value) {
  auto tags = data::deserialize_tags(value);
  if (!value.is_array()) {
    fuzz::require(!tags && tags.error() == "Expected array for tags", "tags that are no array");
    return;
  }
  fuzz::require(tags.has_value(), "an array of tags refused", value.dump());
  // Every tag read is one of the array's strings or the string name of one of its objects.
  std::size_t next = 0;
  for (const auto& element : value) {
    const nlohmann::json* text = &element;
    if (element.is_object()) {
      auto name = element.find("name");
      text = name == element.end() ? nullptr : &*name;
    }
    if (text == nullptr || !text->is_string())
      continue;
    fuzz::require(next < tags->size() && (*tags)[next] == text->get_ref<const std::string&>(),
                  "tags lost, made up or reordered", value.dump());
    ++next;
  }
  fuzz::require(next == tags->size(), "tags made up", value.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded())
    return 0;
  if (value.is_object()) {
    if (auto tags = value.find("tags"); tags != value.end())
      check_tags(*tags);
  }
  auto profile = data::deserialize_profile(value);
  if (!profile) {
    fuzz::require(!profile.error().empty(), "a refusal without a message");
    return 0;
  }
  // What the page sent comes back in the reply's form and reads again as the same profile.
  auto written = data::serialize_profile(*profile, data::JsonForm::compact);
  fuzz::require(written.has_value(), "a read profile does not write");
  auto again = data::parse_profile(*written);
  fuzz::require(again.has_value() && *again == *profile, "the reply reads back differently",
                *written);
  auto as_value = data::profile_to_json(*profile);
  fuzz::require(as_value.has_value(), "a read profile has no value form");
  auto from_value = data::deserialize_profile(*as_value);
  fuzz::require(from_value.has_value() && *from_value == *profile,
                "the value form reads back differently", *written);
  return 0;
}
