#include "formpost/six_bit.h"

#include <gtest/gtest.h>

#include <string>

namespace formpost {
namespace {

TEST(SixBit, KnownTexts) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"", u""},
      {"\x61\x62\x63", u"XVIc"},
      {"\xFF", u"9p"},
      {std::string("\0\0\0", 3), u"@@@@"},
      {"\xFF\xFF\xFF", u"9999"},
      {"\xFB\xEF\xBE", u"~~~~"},  // 62 in every group: the highest value that keeps its code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode6Bit(c.bytes), c.text);
    EXPECT_EQ(Decode6Bit(c.text), c.bytes);
  }
}

TEST(SixBit, EveryLengthRoundTrips) {
  std::string bytes;
  for (int n = 0; n < 20; ++n) {
    const std::u16string text = Encode6Bit(bytes);
    EXPECT_EQ(text.size(), (8 * bytes.size() + 5) / 6);
    EXPECT_EQ(Decode6Bit(text), bytes);
    bytes.push_back(static_cast<char>(n * 37 + 11));
  }
}

TEST(SixBit, DecodingTakesTheLowSixBitsOfEachUnitAndStopsAtZero) {
  // 'X' 'V' 'I' 'c' again, spelt with units that share their low 6 bits.
  EXPECT_EQ(Decode6Bit(u"\u0118\u0016\uFF09c"), "abc");
  EXPECT_EQ(Decode6Bit(std::u16string(u"XVIc\0XVIc", 9)), "abc");
  EXPECT_EQ(Decode6Bit(u"XVI"), "ab");  // 18 bits: the 2 left over are dropped
}

}  // namespace
}  // namespace formpost
