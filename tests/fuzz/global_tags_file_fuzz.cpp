// global-tags.json's reader.

#include "records_file_fuzz.hpp"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::check_file_reader(
      std::string_view(reinterpret_cast<const char*>(bytes), size), data::parse_global_tags,
      [](const nlohmann::json& value) { return data::deserialize_global_tag(value); },
      [](const std::vector<data::GlobalTag>& tags, data::JsonForm form) {
        // Writing tags gives plain text with no result to unwrap, unlike profiles, so the return
        // value goes straight to the UTF-8 and read-back checks.
        return data::serialize_global_tags(tags, form);
      });
  return 0;
}
