/*
 * Checks the conversions between UTF-8 and UTF-16 in two forms. The strict form turns malformed
 * input into U+FFFD, which loses the original bytes; the lossless form carries each such byte as a
 * lone low surrogate and gives it back on the way out. The last test moves both kinds of input
 * through a long ASCII run.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// A cut-off but so far valid prefix such as E2 82 gives one U+FFFD, while a byte that can't begin
// or continue a sequence gives its own. After ED the next byte may be at most 9F, so in ED A0 80
// the lead fails alone and the other two are strays: three replacements.
TEST(Utf8ToUtf16, DecodesWellFormedAndReplacesEachMalformedSequence) {
  const Utf8Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"two, three and four bytes", "\xC3\xA6\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E6\u20AC\U0001F600"},
      {"zero byte kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated at end", "a\xE2\x82", u"a\uFFFD"},
      {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
      {"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD"},
      {"latin-1 byte alone", "caf\xE9", u"caf\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.bytes), c.text) << c.name;
}

TEST(Utf16ToUtf8, EncodesPairsAndReplacesLoneSurrogates) {
  // Seven characters of three bytes each.
  EXPECT_EQ(platform::Utf16ToUtf8(u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8").size(), 21u);
  EXPECT_EQ(platform::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xDE00))), "\xEF\xBF\xBD");
}

// A byte b outside valid UTF-8 becomes 0xDC00 + b, so E9 becomes DCE9. ED B3 A9 would itself
// decode to DCE9, hence it is escaped byte by byte; otherwise it would come back as the single
// byte E9.
TEST(LosslessNames, BytesThatAreNotUtf8RoundTripAndShowAsReplacement) {
  const Utf8Case cases[] = {
      {"well-formed as strict", "caf\xC3\xA9\\x", u"caf\u00E9\\x"},
      {"latin-1 byte", "caf\xE9", u"caf\xDCE9"},
      {"truncated sequence, each byte", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"encoded surrogate, each byte", "\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},
      {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"after a pair", "\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF"},
  };
  for (const auto& c : cases) {
    const std::u16string text = platform::Utf8ToUtf16Lossless(c.bytes);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(platform::Utf16ToUtf8Lossless(text), c.bytes) << c.name;
  }
  // Shown in a page, an escaped byte is U+FFFD; other lone surrogates still encode as U+FFFD.
  EXPECT_EQ(platform::Utf16ToUtf8(u"a\xDCE9"), "a\xEF\xBF\xBD");
  // DC7F lies just below DC80 to DCFF, the range that escapes bytes 80 to FF, so it stands for no
  // byte.
  EXPECT_EQ(platform::Utf16ToUtf8Lossless(u"\xDC7F\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Conversions, LongAsciiRunsAroundOtherTextConvertAsTheirPartsDo) {
  // Runs of ASCII are taken several code units at a time: a character other than ASCII at any
  // place in a longer text converts as it does alone, and the ASCII around it stays.
  const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789";
  const Utf8Case others[] = {
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"malformed", "\xE2\x82", u"\uFFFD"},
      {"zero byte", std::string(1, '\0'), std::u16string(1, u'\0')},
  };
  for (const auto& other : others) {
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
      const std::string bytes = ascii.substr(0, at) + other.bytes + ascii.substr(at);
      const std::u16string text =
          platform::Widen(ascii.substr(0, at)) + other.text + platform::Widen(ascii.substr(at));
      EXPECT_EQ(platform::Utf8ToUtf16(bytes), text) << other.name << " at " << at;
      // The cut-off E2 82 is one U+FFFD in the strict text but two escapes in the lossless one,
      // hence one unit more.
      EXPECT_EQ(platform::Utf8ToUtf16Lossless(bytes).size(),
                text.size() + (other.bytes == "\xE2\x82" ? 1 : 0))
          << other.name << " at " << at;
      // U+FFFD encodes as EF BF BD, so the malformed case can't return to its bytes.
      if (other.bytes != "\xE2\x82") {
        EXPECT_EQ(platform::Utf16ToUtf8(text), bytes) << other.name << " at " << at;
      }
    }
  }
  // A lone surrogate after a long run, and a text that ends in the middle of a run.
  EXPECT_EQ(platform::Utf16ToUtf8(platform::Widen(ascii) + char16_t(0xD800) + u"xyz"),
            ascii + "\xEF\xBF\xBDxyz");
  EXPECT_EQ(platform::Utf16ToUtf8Lossless(platform::Widen(ascii) + char16_t(0xDCE9)),
            ascii + "\xE9");
}

}  // namespace
