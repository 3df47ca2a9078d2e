// Locale upper-casing and the default code page on POSIX systems.
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

// The environment's locale when it is a UTF-8 one, else "C.UTF-8"; made once, then only read.
locale_t UpperCasingLocale() {
  static const locale_t locale = [] {
    locale_t fromEnvironment = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (fromEnvironment != static_cast<locale_t>(nullptr)) {
      const char* codeset = ::nl_langinfo_l(CODESET, fromEnvironment);
      // The static keeps this locale for the life of the process, so it is not freed; one with
      // another codeset is.
      if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return fromEnvironment;
      ::freelocale(fromEnvironment);
    }
    // This can be null too, where the system has no such locale; UpperCaseFull then returns its
    // text unchanged.
    return ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined map to the same code unit.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Maps code point by code point in place, so the result has as many code units as the input: a
// letter whose capital form takes several letters is not expanded.
std::u16string UpperCaseFull(std::u16string_view text) {
  const locale_t locale = UpperCasingLocale();
  std::u16string out(text);
  if (locale == static_cast<locale_t>(nullptr)) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t unit = out[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 &&
        out[i + 1] <= 0xDFFF) {
      // The pair D801 DC28 gives 0x10000 + 0x400 + 0x28 = 0x10428; its capital 0x10400 is split
      // again into D801 DC00.
      const std::uint32_t cp = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                               (static_cast<std::uint32_t>(out[i + 1]) - 0xDC00);
      const auto upper = static_cast<std::uint32_t>(::towupper_l(static_cast<wint_t>(cp), locale));
      // A result below 0x10000 would not fill two units, so the pair then stays as it was.
      if (upper >= 0x10000 && upper <= 0x10FFFF) {
        out[i] = static_cast<char16_t>(0xD800 + ((upper - 0x10000) >> 10));
        out[i + 1] = static_cast<char16_t>(0xDC00 + ((upper - 0x10000) & 0x3FF));
      }
      ++i;
      continue;
    }
    // A surrogate without its partner is no character and is kept.
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const auto upper = static_cast<std::uint32_t>(::towupper_l(static_cast<wint_t>(unit), locale));
    if (upper < 0x10000 && (upper < 0xD800 || upper > 0xDFFF)) out[i] = static_cast<char16_t>(upper);
  }
  return out;
}

std::u16string DecodeDefaultCodePage(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, 0xE9 would otherwise widen to 0xFFE9.
    const auto byte = static_cast<unsigned char>(c);
    // Byte 0x80 takes entry 0, 0x20AC; 0xE9 lies outside the table and becomes 0x00E9.
    out.push_back(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
  }
  return out;
}

}  // namespace platform
