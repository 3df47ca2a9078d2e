/*
 * Decides whether an address may stand in a link: a blank or control character refuses it, then it
 * passes if it has no scheme or one on the caller's list. Both public overloads share one
 * template.
 */
#include "toolkit/link_address.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "toolkit/text.h"

namespace toolkit {
namespace {

template <class Char>
bool IsAsciiLetter(Char c) {
  return (c >= Char('a') && c <= Char('z')) || (c >= Char('A') && c <= Char('Z'));
}

template <class Char>
bool IsSchemeCharacter(Char c) {
  return IsAsciiLetter(c) || (c >= Char('0') && c <= Char('9')) || c == Char('+') ||
         c == Char('-') || c == Char('.');
}

// Blanks and controls: C0, space and DEL (an 8-bit text is looked at byte by byte).
template <class Char>
bool IsBlankOrControl(Char c) {
  // Where char is signed, a byte such as 0xC3 is negative and would count as a control without
  // this cast.
  const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
  return unit <= 0x20 || unit == 0x7F;
}

// The scheme of an absolute address, or empty optional for a relative reference.
template <class Char>
std::optional<std::basic_string_view<Char>> SchemeOf(std::basic_string_view<Char> address) {
  if (address.empty() || !IsAsciiLetter(address[0])) return std::nullopt;
  for (std::size_t i = 1; i < address.size(); ++i) {
    if (address[i] == Char(':')) return address.substr(0, i);
    // Another character before the colon means no scheme: "a/b:c" is relative, while "page:2" has
    // the scheme "page".
    if (!IsSchemeCharacter(address[i])) break;
  }
  return std::nullopt;
}

template <class Char>
bool IsSafe(std::basic_string_view<Char> address,
            std::span<const std::basic_string_view<Char>> schemes) {
  // Must come before the scheme test: a tab inside "java\tscript:" stops SchemeOf, which would
  // then report a relative reference.
  if (std::any_of(address.begin(), address.end(), IsBlankOrControl<Char>)) return false;
  const auto scheme = SchemeOf(address);
  return !scheme || std::any_of(schemes.begin(), schemes.end(), [&scheme](auto allowed) {
    return EqualIgnoringAsciiCase(*scheme, allowed);
  });
}

}  // namespace

bool IsSafeLinkAddress(std::u16string_view address, std::span<const std::u16string_view> schemes) {
  return IsSafe(address, schemes);
}

bool IsSafeLinkAddress(std::string_view address, std::span<const std::string_view> schemes) {
  return IsSafe(address, schemes);
}

}  // namespace toolkit
