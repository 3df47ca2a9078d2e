// UTF-7 (RFC 2152) decoding that never fails, as the Windows conversion reads it.
#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace {

// The value of a base64 letter, or -1.
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::u16string DecodeUtf7(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c != '+') {
      out.push_back(c);  // direct characters, other ASCII and bytes 0x80 and above alike
      ++i;
      continue;
    }
    ++i;
    if (i < bytes.size() && bytes[i] == '-') {  // "+-" stands for '+'
      out.push_back(u'+');
      ++i;
      continue;
    }
    // A base64 run: its bits, most significant first, spell UTF-16 code units; leftover bits
    // are dropped. A '-' right after the run ends it and is absorbed.
    std::uint32_t bits = 0;
    int bitCount = 0;
    while (i < bytes.size()) {
      const int value = Base64Value(static_cast<unsigned char>(bytes[i]));
      if (value < 0) break;
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
      bitCount += 6;
      if (bitCount >= 16) {
        bitCount -= 16;
        out.push_back(static_cast<char16_t>((bits >> bitCount) & 0xFFFF));
      }
      bits &= (1u << bitCount) - 1;
      ++i;
    }
    if (i < bytes.size() && bytes[i] == '-') ++i;
  }
  return out;
}

}  // namespace platform
