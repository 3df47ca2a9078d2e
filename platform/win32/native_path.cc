/*
 * Converts text between the wide strings of the Windows functions, UTF-16 strings and 8-bit code
 * pages. UTF-16 is copied unit by unit, while 8-bit paths go through DecodeCodePage with the ANSI
 * code page. Both code page functions work through the text in pieces, asking for the output size
 * before converting each one. No state is kept between calls.
 */
#include "platform/win32/native_path.h"

#include <algorithm>
#include <climits>

namespace platform::win32 {
namespace {

// The conversion functions count in int: longer texts are converted piece by piece.
constexpr std::size_t kPiece = INT_MAX / 2;

}  // namespace

std::wstring DecodeCodePage(UINT codePage, std::string_view bytes) {
  std::wstring text;
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, kPiece);
    const int length = static_cast<int>(piece.size());
    const int units = ::MultiByteToWideChar(codePage, 0, piece.data(), length, nullptr, 0);
    // A failed piece ends the loop, and what was converted before it is still returned.
    if (units <= 0) break;
    const std::size_t had = text.size();
    text.resize(had + static_cast<std::size_t>(units));
    const int written =
        ::MultiByteToWideChar(codePage, 0, piece.data(), length, text.data() + had, units);
    // A failed second call returns 0, which cuts the text back to its earlier length.
    text.resize(had + static_cast<std::size_t>(std::max(written, 0)));
    bytes.remove_prefix(piece.size());
  }
  return text;
}

std::string EncodeCodePage(UINT codePage, std::wstring_view text) {
  std::string bytes;
  while (!text.empty()) {
    std::wstring_view piece = text.substr(0, kPiece);
    // A surrogate pair stays whole.
    if (piece.size() < text.size() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF) {
      // Each call sees only its own piece, so the two halves of a split pair would both be lost.
      // The high half starts the next piece instead.
      piece.remove_suffix(1);
    }
    const int length = static_cast<int>(piece.size());
    const int count =
        ::WideCharToMultiByte(codePage, 0, piece.data(), length, nullptr, 0, nullptr, nullptr);
    if (count <= 0) break;
    const std::size_t had = bytes.size();
    bytes.resize(had + static_cast<std::size_t>(count));
    const int written = ::WideCharToMultiByte(codePage, 0, piece.data(), length, bytes.data() + had,
                                              count, nullptr, nullptr);
    bytes.resize(had + static_cast<std::size_t>(std::max(written, 0)));
    text.remove_prefix(piece.size());
  }
  return bytes;
}

// wchar_t has 16 bits on Windows, so units are copied unchecked and even an unpaired surrogate
// survives.
std::u16string FromNative(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}
std::wstring ToNative(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring NativePath(std::u16string_view path) { return ToNative(path); }
std::wstring NativePath(std::string_view path) { return DecodeCodePage(CP_ACP, path); }

unsigned LastError() { return static_cast<unsigned>(::GetLastError()); }

}  // namespace platform::win32
