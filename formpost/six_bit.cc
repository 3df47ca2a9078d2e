/*
 * Repacks bytes as 6-bit characters and back, each way through an accumulator whose lowest
 * bitCount bits are still to be written.
 */
#include "formpost/six_bit.h"

#include <cstdint>

namespace formpost {
namespace {

constexpr unsigned kHighestValue = 63;  // written "9", since 64 + 63 would be DEL

char16_t CharacterOf(unsigned value) {
  return value == kHighestValue ? u'9' : static_cast<char16_t>(64 + value);
}

// "9" must be tested before masking: its low six bits are 57, the value that "y" stands for.
unsigned ValueOf(char16_t unit) { return unit == u'9' ? kHighestValue : unit & 0x3Fu; }

}  // namespace

std::u16string Encode6Bit(std::string_view bytes) {
  std::u16string text;
  text.reserve((bytes.size() * 8 + 5) / 6);
  std::uint32_t bits = 0;
  unsigned bitCount = 0;
  for (const char byte : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(byte);
    bitCount += 8;
    while (bitCount >= 6) {
      bitCount -= 6;
      text.push_back(CharacterOf((bits >> bitCount) & 0x3Fu));
    }
  }
  // The byte 0x41 gives 010000, then the leftover 01 filled up to 010000, hence "PP"; decoding
  // drops those four filler bits again.
  if (bitCount > 0) text.push_back(CharacterOf((bits << (6 - bitCount)) & 0x3Fu));
  return text;
}

std::string Decode6Bit(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 6 / 8);
  std::uint32_t bits = 0;
  unsigned bitCount = 0;
  for (const char16_t unit : text) {
    if (unit == 0) break;
    bits = (bits << 6) | ValueOf(unit);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFFu));
    }
  }
  return bytes;
}

}  // namespace formpost
