// profiles.json's reader.

#include "records_file_fuzz.hpp"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::check_file_reader(
      std::string_view(reinterpret_cast<const char*>(bytes), size), data::parse_profiles,
      [](const nlohmann::json& value) { return data::deserialize_profile(value); },
      [](const std::vector<data::Profile>& profiles, data::JsonForm form) {
        auto text = data::serialize_profiles(profiles, form);
        // Read text is UTF-8, so every path read has a text form.
        fuzz::require(text.has_value(), "a read list does not write");
        return *text;
      });
  return 0;
}
