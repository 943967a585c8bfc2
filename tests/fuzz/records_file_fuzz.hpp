#pragma once

// One of the two files' readers: whatever it reads is strict JSON, reads the same through the
// reader of already parsed values, and comes back unchanged through both written forms.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "data/json_reader.hpp"
#include "data/json_writer.hpp"
#include "data/utf8.hpp"

namespace corvane::fuzz {

template <class Parse, class FromValue, class Write>
void check_file_reader(std::string_view text, Parse parse, FromValue from_value, Write write) {
  auto records = parse(text);
  if (!records) {
    require(!records.error().empty(), "a refusal without a message");
    return;
  }
  require(nlohmann::json::accept(text), "read text that is not JSON", text);
  const auto value = nlohmann::json::parse(text);
  require(value.is_array() && value.size() == records->size(), "records lost or made up", text);
  for (std::size_t i = 0; i < records->size(); ++i) {
    auto one = from_value(value[i]);
    require(one.has_value(), "the value reader refuses what the text reader read", text);
    require(*one == (*records)[i], "the two readers disagree", text);
  }
  for (auto form : {data::JsonForm::pretty, data::JsonForm::compact}) {
    auto written = write(*records, form);
    require(data::is_valid_utf8(written), "written text is not UTF-8", written);
    auto again = parse(written);
    require(again.has_value(), "written text does not read back", written);
    require(*again == *records, "written text reads back differently", written);
  }
}

}  // namespace corvane::fuzz
