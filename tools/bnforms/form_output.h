// How bnforms shows posted forms: readable lines for a person, JSON lines for a program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bnforms/form_files.h"
#include "tools/bnforms/posted_form_reader.h"

namespace bnforms {

// One line per field, "name = value", in UTF-8. Control characters (which would break the
// line or steer the terminal) are shown as \n, \r, \t or \u00XX; everything else as it is.
std::string ReadableFields(const std::vector<PostedField>& fields);

// One JSON object and LF: {"file":..., "fields":[{"name":..., "value":...}, ...]}. Exact:
// every code unit is kept (a lone surrogate as its \u escape).
std::string JsonLine(std::u16string_view fileName, const std::vector<PostedField>& fields);

// The text as a JSON string, quotes included.
std::string JsonString(std::u16string_view text);

// "YYYY-MM-DDTHH:MM:SSZ" of a time in nanoseconds since 1970-01-01 UTC.
std::string UtcTime(std::int64_t since1970);

// "<name>  <modification time>" and LF.
std::string ListingLine(const FormFile& file);

}  // namespace bnforms
