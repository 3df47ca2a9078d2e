// Small text operations shared by the programs, in the wide and the 8-bit form.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// Upper-cases the ASCII letters a..z in place; every other character stays.
void UpperCase(std::u16string& text);
void UpperCase(std::string& text);

// Replaces each pair of dots, taken from the left without overlap, by two '_' (in place), and
// returns the text: ".." gives "__", "..." gives "__.".
std::u16string& SanitizeDots(std::u16string& text);
std::string& SanitizeDots(std::string& text);

// A copy of the text with every `search` character replaced by `replacement`; scanning resumes
// after each inserted replacement, so a replacement holding the character is not replaced again.
std::u16string ReplaceAll(std::u16string_view text, char16_t search,
                          std::u16string_view replacement);
std::string ReplaceAll(std::string_view text, char search, std::string_view replacement);

// True when the texts are equal with ASCII letters compared regardless of case.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// True when the text begins with the prefix, ASCII letters compared regardless of case.
bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view prefix);

// True when the text ends in '/' or '\'.
bool EndsInSeparator(std::u16string_view text);
bool EndsInSeparator(std::string_view text);

// Where the last part of a path begins: after its last '/' or '\' (0 when it has none).
std::size_t LastPartStart(std::u16string_view path);

// A relative path that a request or a site file supplies ("base=", "filename=", a directive's
// list name, an htmlpath text), as the file services take it: each backslash becomes the
// platform's folder separator. (POSIX names may hold backslashes, so this applies only to such
// parts, never to a name the system gave.)
std::u16string WithNativeSeparators(std::u16string_view path);
std::string WithNativeSeparators(std::string_view path);

}  // namespace toolkit
