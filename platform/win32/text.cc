// Locale upper-casing and the default code page on Windows.
#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/native_path.h"

namespace platform {

std::u16string UpperCaseFull(std::u16string_view text) {
  std::wstring out = win32::ToNative(text);
  // LCMapStringW counts in int: long texts go piece by piece, never splitting a surrogate pair.
  constexpr std::size_t kPiece = 1u << 20;
  for (std::size_t start = 0; start < out.size();) {
    std::size_t length = std::min(kPiece, out.size() - start);
    const wchar_t last = out[start + length - 1];
    if (start + length < out.size() && last >= 0xD800 && last <= 0xDBFF) --length;
    const int units = static_cast<int>(length);
    std::wstring upper(length, L'\0');
    // Upper-casing keeps the length; on failure the piece stays as it was.
    if (::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, out.data() + start, units,
                       upper.data(), units) == units) {
      out.replace(start, length, upper);
    }
    start += length;
  }
  return win32::FromNative(out);
}

std::u16string DecodeDefaultCodePage(std::string_view bytes) {
  return win32::FromNative(win32::DecodeCodePage(CP_ACP, bytes));
}

}  // namespace platform
