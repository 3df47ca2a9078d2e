/*
 * Tests the text helpers on narrow and wide strings. SanitizeDots and UpperCase change their
 * argument in place, so they are given named variables, whereas the ReplaceAll checks look only at
 * the returned string.
 */
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

// Five dots give two pairs and a single dot left at the end, hence "____.".
TEST(SanitizeDots, PairsAreTakenFromTheLeftWithoutOverlap) {
  const struct {
    std::string text;
    std::string sanitised;
  } cases[] = {
      {"", ""},
      {".", "."},
      {"..", "__"},
      {"...", "__."},
      {"....", "____"},
      {".....", "____."},
      {"a.b.c", "a.b.c"},
      {"a..b\\..\\c", "a__b\\__\\c"},
      {"..\\..\\windows", "__\\__\\windows"},
  };
  for (const auto& row : cases) {
    std::string narrow = row.text;
    EXPECT_EQ(SanitizeDots(narrow), row.sanitised);
    EXPECT_EQ(narrow, row.sanitised);
    // Widening char by char works because the rows are ASCII.
    std::u16string wide(row.text.begin(), row.text.end());
    EXPECT_EQ(SanitizeDots(wide), std::u16string(row.sanitised.begin(), row.sanitised.end()));
  }
}

TEST(ReplaceAll, ReplacementsAreNotScannedAgain) {
  // Three backslashes become six, so the inserted ones are not doubled again.
  EXPECT_EQ(ReplaceAll(u"a\\b\\\\", u'\\', u"\\\\"), u"a\\\\b\\\\\\\\");
  EXPECT_EQ(ReplaceAll(u"\r\nx\r", u'\r', u""), u"\nx");
  EXPECT_EQ(ReplaceAll(u"abc", u'x', u"yy"), u"abc");
  EXPECT_EQ(ReplaceAll(u"", u'x', u"yy"), u"");
  EXPECT_EQ(ReplaceAll("a+b++", '+', " "), "a b  ");
  EXPECT_EQ(ReplaceAll("aaa", 'a', "aa"), "aaaaaa");
}

TEST(UpperCase, OnlyAsciiLetters) {
  std::u16string wide = u"abz AZ {`@[ \u00E6\u00F8 \u0434";
  UpperCase(wide);
  EXPECT_EQ(wide, u"ABZ AZ {`@[ \u00E6\u00F8 \u0434");
  // The byte 0xE6 must come back unchanged, as must the non-ASCII letters above.
  std::string narrow = "web+host \xE6";
  UpperCase(narrow);
  EXPECT_EQ(narrow, "WEB+HOST \xE6");
}

TEST(EndsInSeparator, EitherSlash) {
  EXPECT_TRUE(EndsInSeparator(u"a/"));
  EXPECT_TRUE(EndsInSeparator("a\\"));
  EXPECT_FALSE(EndsInSeparator(u"a"));
  EXPECT_FALSE(EndsInSeparator(""));
}

}  // namespace
}  // namespace toolkit
