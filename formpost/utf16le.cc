/*
 * Converts between code units and little-endian bytes by shifting, so the result does not depend
 * on the machine's byte order.
 */
#include "formpost/utf16le.h"

namespace formpost {

std::u16string ReadUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    // Without the unsigned casts a byte from 0x80 up could sign-extend and spoil the other half.
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                            (static_cast<unsigned char>(bytes[at + 1]) << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

void AppendUtf16Le(std::string& bytes, std::u16string_view text) {
  std::size_t at = bytes.size();
  bytes.resize(at + 2 * text.size());
  for (const char16_t unit : text) {
    bytes[at++] = static_cast<char>(unit & 0xFFu);
    bytes[at++] = static_cast<char>(unit >> 8);
  }
}

}  // namespace formpost
