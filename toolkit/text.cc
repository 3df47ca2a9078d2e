/*
 * Works on UTF-16 and 8-bit text through templates over the character type, to which the public
 * overloads forward; LastPartStart, which has only a wide form, does its own scan. Case handling
 * touches a..z alone and keeps the length, so positions found in a changed text also hold in the
 * original. UpperCase and SanitizeDots change the caller's string, while the other functions
 * return a copy or an answer.
 */
#include "toolkit/text.h"

#include "platform/platform.h"

namespace toolkit {
namespace {

// Compares by plain range, without a locale, so the bytes of a multi-byte UTF-8 character fall
// outside a..z and stay intact.
template <class Char>
void UpperCaseAscii(std::basic_string<Char>& text) {
  for (Char& c : text) {
    if (c >= Char('a') && c <= Char('z')) c = static_cast<Char>(c - Char('a') + Char('A'));
  }
}

template <class Char>
Char FoldAscii(Char c) {
  return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <class Char>
bool EqualFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  // Unequal lengths must end here: the loop below indexes both texts by the length of `a`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

template <class Char>
std::basic_string<Char>& SanitizeDotPairs(std::basic_string<Char>& text) {
  // Starting at 1 leaves an empty or one-character text alone. A replaced pair cannot match again,
  // because the next step sees '_' on its left: "...." changes at i = 1, not at i = 2, and again
  // at i = 3, giving "____".
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] == Char('.') && text[i] == Char('.')) {
      text[i - 1] = Char('_');
      text[i] = Char('_');
    }
  }
  return text;
}

template <class Char>
std::basic_string<Char> ReplaceEach(std::basic_string_view<Char> text, Char search,
                                    std::basic_string_view<Char> replacement) {
  std::basic_string<Char> result;
  // A starting size only; a longer replacement makes the string grow, and an empty one removes the
  // character.
  result.reserve(text.size());
  for (Char c : text) {
    if (c == search) {
      result.append(replacement);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

template <class Char>
bool EndsInFolderSeparator(std::basic_string_view<Char> text) {
  // The empty check comes first because back() on an empty view is undefined.
  return !text.empty() && (text.back() == Char('/') || text.back() == Char('\\'));
}

template <class Char>
std::basic_string<Char> BackslashesToSeparators(std::basic_string_view<Char> path, Char separator) {
  std::basic_string<Char> native(path);
  for (Char& c : native) {
    if (c == Char('\\')) c = separator;
  }
  return native;
}

}  // namespace

void UpperCase(std::u16string& text) { UpperCaseAscii(text); }
void UpperCase(std::string& text) { UpperCaseAscii(text); }

std::u16string& SanitizeDots(std::u16string& text) { return SanitizeDotPairs(text); }
std::string& SanitizeDots(std::string& text) { return SanitizeDotPairs(text); }

std::u16string ReplaceAll(std::u16string_view text, char16_t search,
                          std::u16string_view replacement) {
  return ReplaceEach(text, search, replacement);
}
std::string ReplaceAll(std::string_view text, char search, std::string_view replacement) {
  return ReplaceEach(text, search, replacement);
}

bool EndsInSeparator(std::u16string_view text) { return EndsInFolderSeparator(text); }
bool EndsInSeparator(std::string_view text) { return EndsInFolderSeparator(text); }

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return EqualFolded(a, b);
}
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) { return EqualFolded(a, b); }
bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualFolded(text.substr(0, prefix.size()), prefix);
}

// A path that ends in a separator gives its own length, so its last part is empty: "a/b" gives 2,
// and so does "a/".
std::size_t LastPartStart(std::u16string_view path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\') --start;
  return start;
}

std::u16string WithNativeSeparators(std::u16string_view path) {
  return BackslashesToSeparators(path, platform::kFolderSeparator);
}
std::string WithNativeSeparators(std::string_view path) {
  return BackslashesToSeparators(path, platform::kFolderSeparatorNarrow);
}

}  // namespace toolkit
