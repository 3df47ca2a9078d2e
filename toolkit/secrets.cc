#include "toolkit/secrets.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/request.h"

namespace toolkit {
namespace {

constexpr std::string_view kMask = "********";

// Parts of a variable's name that mark its value as a secret.
constexpr std::string_view kSecretNameParts[] = {
    "PASS", "PWD", "SECRET", "TOKEN", "KEY", "CREDENTIAL", "COOKIE", "SESSION", "AUTHORIZATION",
};

// The text's code units as bytes, one for one: ASCII stays, anything else becomes a byte that
// no ASCII text matches. Positions in the result are positions in the text.
template <class Char>
std::string AsciiShadow(std::basic_string_view<Char> text) {
  std::string shadow;
  shadow.reserve(text.size());
  for (Char c : text) {
    const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
    shadow.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x80');
  }
  return shadow;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool NameHoldsSecret(const std::string& name) {
  for (std::string_view part : kSecretNameParts) {
    if (name.find(part) != std::string::npos) return true;
  }
  return false;
}

// Where the value of a query field whose decoded text begins "BNPASSWORD=" starts in the raw
// segment (a '+' counts as a blank), or npos for any other field.
std::size_t PasswordValueStart(std::string segment) {
  constexpr std::string_view kPasswordField = "BNPASSWORD=";
  for (char& c : segment) {
    if (c == '+') c = ' ';
  }
  std::string decoded;
  for (std::size_t p = 0; p < segment.size();) {
    const PercentStep step = PercentDecodeStep(segment, p);
    p = step.next;
    if (!step.byte) continue;
    decoded.push_back(*step.byte);
    if (!kPasswordField.starts_with(decoded)) return std::string::npos;
    if (decoded.size() == kPasswordField.size()) return p;
  }
  return std::string::npos;
}

// The ranges of `shadow` to be masked, in order, as [start, end) pairs.
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// In a query string: the value of every BNPASSWORD field.
void FindPasswordFields(const std::string& shadow, std::size_t from, Ranges& ranges) {
  while (from <= shadow.size()) {
    std::size_t end = shadow.find('&', from);
    if (end == std::string::npos) end = shadow.size();
    const std::size_t valueStart = PasswordValueStart(shadow.substr(from, end - from));
    if (valueStart != std::string::npos) ranges.emplace_back(from + valueStart, end);
    from = end + 1;
  }
}

// In any value: the password of every address's user part, "scheme://user:password@host".
void FindAddressPasswords(const std::string& shadow, std::size_t from, Ranges& ranges) {
  for (std::size_t scheme = shadow.find("://", from); scheme != std::string::npos;
       scheme = shadow.find("://", scheme + 3)) {
    const std::size_t authorityStart = scheme + 3;
    std::size_t authorityEnd = shadow.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = shadow.size();
    const std::size_t at = shadow.rfind('@', authorityEnd);
    if (at == std::string::npos || at < authorityStart) continue;
    const std::size_t colon = shadow.find(':', authorityStart);
    if (colon == std::string::npos || colon > at) continue;
    ranges.emplace_back(colon + 1, at);
  }
}

template <class Char>
std::basic_string<Char> Mask(std::basic_string_view<Char> entry) {
  const std::string shadow = AsciiShadow(entry);
  // The name runs to the first '=' after its first character (a Windows entry such as
  // "=C:=C:\dir" has a name that begins with '=').
  const std::size_t equals = shadow.find('=', 1);
  if (equals == std::string::npos) return std::basic_string<Char>(entry);
  const std::size_t valueStart = equals + 1;

  Ranges ranges;
  // Windows looks variables up regardless of letter case, so "Query_String" is the query too.
  const std::string name = AsciiUpper(shadow.substr(0, equals));
  if (NameHoldsSecret(name)) {
    ranges.emplace_back(valueStart, shadow.size());
  } else {
    // The query string, and the query part of an address that carries one (REQUEST_URI,
    // HTTP_REFERER after a GET form), may hold a posted password.
    if (name == "QUERY_STRING") {
      FindPasswordFields(shadow, valueStart, ranges);
    } else if (const std::size_t query = shadow.find('?', valueStart); query != std::string::npos) {
      FindPasswordFields(shadow, query + 1, ranges);
    }
    FindAddressPasswords(shadow, valueStart, ranges);
  }

  std::sort(ranges.begin(), ranges.end());
  std::basic_string<Char> out;
  out.reserve(entry.size());
  std::size_t copied = 0;
  for (const auto& [start, end] : ranges) {
    if (start < copied) {  // inside a range already masked
      copied = std::max(copied, end);
      continue;
    }
    out.append(entry.substr(copied, start - copied));
    for (char c : kMask) out.push_back(static_cast<Char>(c));
    copied = end;
  }
  out.append(entry.substr(copied));
  return out;
}

}  // namespace

std::u16string MaskSecrets(std::u16string_view entry) { return Mask(entry); }
std::string MaskSecrets(std::string_view entry) { return Mask(entry); }

}  // namespace toolkit
