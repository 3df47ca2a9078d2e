// Byte forms of the texts the tests lay out and expect. The UTF-8 decoding here is the harness's
// own, independent of the programs' converter, so that a fault there cannot hide in both sides.
#include <cstddef>
#include <string>
#include <string_view>

#include "tests/cgi/harness/harness.h"

namespace cgitest {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUnit(std::string& bytes, char16_t unit) {
  bytes += static_cast<char>(unit & 0xFF);
  bytes += static_cast<char>(unit >> 8);
}

void AppendCodePoint(std::u16string& text, char32_t point) {
  if (point < 0x10000) {
    text += static_cast<char16_t>(point);
    return;
  }
  point -= 0x10000;
  text += static_cast<char16_t>(0xD800 + (point >> 10));
  text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

// The code point of the well-formed sequence at `at`, advancing past it; U+FFFD and one byte on.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
  if (length == 0 || at + length > utf8.size()) {
    ++at;
    return kReplacement;
  }
  char32_t point = lead & (0xFFu >> length);  // the lead byte's payload bits
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    point = (point << 6) | (byte(at + i) & 0x3Fu);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return point;
}

}  // namespace

std::string Utf16Le(std::u16string_view text, bool withMark) {
  std::string bytes;
  bytes.reserve(2 * text.size() + 2);
  if (withMark) AppendUnit(bytes, 0xFEFF);
  for (char16_t unit : text) AppendUnit(bytes, unit);
  return bytes;
}

std::string Utf16LeFromUtf8(std::string_view utf8, bool withMark) {
  std::u16string text;
  for (std::size_t at = 0; at < utf8.size();) AppendCodePoint(text, NextCodePoint(utf8, at));
  return Utf16Le(text, withMark);
}

std::string Crlf(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace cgitest
