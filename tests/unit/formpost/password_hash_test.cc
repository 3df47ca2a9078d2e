/*
 * Checks the password hash against values worked out by hand and over growing texts. Each unit
 * multiplies the hash and adds the scaled distance of the unit from an offset, wrapping at 32
 * bits; the low 31 bits are then written in decimal.
 */
#include "formpost/password_hash.h"

#include <gtest/gtest.h>

namespace formpost {
namespace {

TEST(PasswordHash, DecimalOfTheLowest31Bits) {
  struct Case {
    std::u16string text;
    HashConstants constants;
    std::u16string hash;
  };
  // The defaults start at 5381, yet an empty text gives "0" and not the start value.
  const HashConstants defaults;
  const Case cases[] = {
      {u"", defaults, u"0"},
      {u"a", defaults, u"178028"},                   // 5381 * 33 + (97 - 32) * 7
      {u"\u0001", defaults, u"177356"},              // below the offset: 5381 * 33 - 31 * 7
      {u"ab", defaults, u"5875386"},                 // 178028 * 33 + 66 * 7
      {u"a", {0xFFFFFFFF, 1, 0, 0}, u"2147483647"},  // the top bit is dropped
      {u"a", {0, 1, 1, 97}, u"0"},                   // a zero result has one digit
      {u"\u0005", {0, 0, 1, 0}, u"5"},               // no leading zeros
      {std::u16string(1, u'\0'), {0, 1, 1, 1}, u"2147483647"},  // 0 - 1 wraps
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordHash(c.text, c.constants), c.hash);
  }
}

TEST(PasswordHash, LongTextsStayInRange) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) {
    // The units begin in the surrogate range and wrap past 0xFFFF from i = 106 on, where 55296 +
    // 10282 - 65536 = 42.
    text.push_back(static_cast<char16_t>(0xD800 + i * 97));
    const std::u16string hash = PasswordHash(text, HashConstants{});
    ASSERT_FALSE(hash.empty());
    EXPECT_TRUE(hash == u"0" || hash[0] != u'0');
    EXPECT_LE(std::stoll(std::string(hash.begin(), hash.end())), 2147483647LL);
  }
}

}  // namespace
}  // namespace formpost
