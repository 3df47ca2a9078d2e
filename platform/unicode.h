// UTF-8 and UTF-16 conversion with an explicit policy for bad input. Portable code, shared by
// both platform implementations and by the toolkit, so that every platform converts alike.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Decodes UTF-8 into UTF-16 code units. Never fails: each maximal ill-formed subsequence
// (a stray continuation byte, a truncated sequence, an overlong form, a surrogate, a value above
// U+10FFFF, bytes F5..FF, C0, C1) becomes one U+FFFD. Zero bytes are decoded like any other.
std::u16string Utf8ToUtf16(std::string_view bytes);

// Encodes UTF-16 code units as UTF-8. A surrogate that is not part of a pair becomes U+FFFD
// (EF BF BD).
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes a name that the system gave (a file name, the working directory) so that it encodes
// back to the same bytes: UTF-8 as Utf8ToUtf16 decodes it, and every byte that is not part of a
// well-formed sequence becomes the code unit U+DC00 + byte (U+DC80..U+DCFF, lone surrogates, which
// Utf16ToUtf8 writes as U+FFFD where a page shows the name).
std::u16string Utf8ToUtf16Lossless(std::string_view bytes);

// Encodes a path for the system: as Utf16ToUtf8, except that a lone U+DC80..U+DCFF becomes the
// byte it stands for, so Utf16ToUtf8Lossless(Utf8ToUtf16Lossless(b)) == b for all bytes b.
std::string Utf16ToUtf8Lossless(std::u16string_view text);

// Widens ASCII text code unit by code unit (bytes 0x80 and above become the code unit of the
// same value). For fixed texts of the programs.
std::u16string Widen(std::string_view ascii);

}  // namespace platform
