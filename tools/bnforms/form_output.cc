/*
 * Builds the UTF-8 text for the listing, the readable form and the JSON form; it returns strings
 * and prints nothing. The two forms share the escape helpers but walk the text differently:
 * ReadableText converts whole runs between control characters, while JsonString decides unit by
 * unit and so has to keep surrogate pairs together itself.
 */
#include "tools/bnforms/form_output.h"

#include <chrono>
#include <cstdio>

#include "platform/unicode.h"

namespace bnforms {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

std::string UnitEscape(char16_t unit) {
  // Six characters and the closing zero fit, as a 16-bit unit never needs more than four
  // hexadecimal digits.
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(unit));
  return text;
}

// The short escape of a control character, or empty.
std::string_view ShortEscape(char16_t unit) {
  switch (unit) {
    case u'\n':
      return "\\n";
    case u'\r':
      return "\\r";
    case u'\t':
      return "\\t";
    default:
      return {};
  }
}

std::string ReadableText(std::u16string_view text) {
  std::string out;
  std::size_t plainStart = 0;
  // Runs one step past the end so that the last plain run is written too. For "a", tab, "b", i = 1
  // writes "a" and the escape, and i = 3 writes "b". A run is cut only at a control character, so
  // it never splits a surrogate pair.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsControl(text[i])) continue;
    out += platform::Utf16ToUtf8(text.substr(plainStart, i - plainStart));
    if (i < text.size()) {
      const std::string_view shortEscape = ShortEscape(text[i]);
      out += shortEscape.empty() ? UnitEscape(text[i]) : std::string(shortEscape);
    }
    plainStart = i + 1;
  }
  return out;
}

}  // namespace

std::string ReadableFields(const std::vector<PostedField>& fields) {
  std::string out;
  for (const PostedField& field : fields) {
    out += ReadableText(field.name) + " = " + ReadableText(field.value) + "\n";
  }
  return out;
}

std::string JsonString(std::u16string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // Both halves go to the converter together, since they form one character; the extra increment
    // skips the low half.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += platform::Utf16ToUtf8(text.substr(i, 2));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // A surrogate without its partner has no UTF-8 form, so the escape is what preserves it.
      out += UnitEscape(unit);
    } else if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit < 0x20) {
      // JSON forbids raw characters below 0x20 in a string. Those from 0x7F to 0x9F are allowed
      // and go out as UTF-8, unlike in ReadableText.
      const std::string_view shortEscape = ShortEscape(unit);
      out += shortEscape.empty() ? UnitEscape(unit) : std::string(shortEscape);
    } else {
      out += platform::Utf16ToUtf8(text.substr(i, 1));
    }
  }
  return out + "\"";
}

// Fields form an array and not an object keyed by name, so repeated names and their order survive.
// JsonString escapes line breaks, which keeps the record on one line.
std::string JsonLine(std::u16string_view fileName, const std::vector<PostedField>& fields) {
  std::string out = "{\"file\":" + JsonString(fileName) + ",\"fields\":[";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"name\":" + JsonString(fields[i].name) + ",\"value\":" + JsonString(fields[i].value) +
           "}";
  }
  return out + "]}\n";
}

std::string UtcTime(std::int64_t since1970) {
  using namespace std::chrono;
  // Rounds down, not towards zero, so times before 1970 come out right: -1 gives
  // 1969-12-31T23:59:59Z. It also keeps the time of day below from being negative.
  const sys_seconds time = floor<seconds>(sys_time<nanoseconds>(nanoseconds(since1970)));
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// The name is escaped as well, so a line break in a file name cannot split the entry.
std::string ListingLine(const FormFile& file) {
  return ReadableText(file.name) + "  " + UtcTime(file.modified) + "\n";
}

}  // namespace bnforms
