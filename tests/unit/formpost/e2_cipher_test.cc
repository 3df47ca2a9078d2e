/*
 * Encrypts texts to the e2 form and back, and looks inside the form by undoing its layers by hand.
 * An e2 text is the marker "e2" followed by six-bit characters; these hold Blowfish blocks, whose
 * plaintext is a byte order mark, the UTF-16 text, a zero unit and filler. PlaintextOf takes the
 * layers off in that order, and the code page test puts them on itself to make a plaintext the
 * encryption does not produce. Most tests share one cipher with the default settings.
 */
#include "formpost/e2_cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "formpost/settings.h"
#include "formpost/six_bit.h"

namespace formpost {
namespace {

const E2Cipher& DefaultCipher() {
  static const E2Cipher cipher(PublishedTables(), FormpostSettings().cipherKeyText);
  return cipher;
}

// The plaintext bytes behind an e2 text, decrypted block by block (little-endian words).
std::string PlaintextOf(const E2Cipher& cipher, std::u16string_view e2Text) {
  // Skips the "e2" marker; a text shorter than two units would make substr throw.
  std::string bytes = Decode6Bit(e2Text.substr(2));
  // Goes block by block in place; a tail shorter than eight bytes stays as it was decoded.
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    // Low byte first, so 01 02 03 04 gives 0x04030201.
    auto word = [&](std::size_t i) {
      std::uint32_t w = 0;
      for (std::size_t k = 4; k > 0; --k)
        w = (w << 8) | static_cast<unsigned char>(bytes[i + k - 1]);
      return w;
    };
    const Block plain = cipher.blowfish().DecryptBlock({word(at), word(at + 4)});
    for (std::size_t k = 0; k < 4; ++k) {
      bytes[at + k] = static_cast<char>((plain.left >> (8 * k)) & 0xFF);
      bytes[at + 4 + k] = static_cast<char>((plain.right >> (8 * k)) & 0xFF);
    }
  }
  return bytes;
}

// The plaintext takes 2 bytes of mark, 2 per unit and 2 of terminator, rounded up to whole blocks
// but at least 16 bytes. For "secret7" that is 2 + 14 + 2 = 18, so 24 bytes or 192 bits: 32
// characters of six bits, and 34 with the marker.
TEST(E2Cipher, RoundTripsWithTheLengthOfItsPlaintext) {
  struct Case {
    std::u16string text;
    std::size_t e2Length;
  };
  const Case cases[] = {
      {u"", 24},
      {u"secret", 24},                 // 6 units: 16 bytes
      {u"secret7", 34},                // 7 units: 24 bytes
      {u"p\u00E6ss\u20AC\u65E5", 24},  // beyond Latin-1
      {u"\U0001F600\U0001F511x", 24},  // surrogate pairs
      {std::u16string(10, u'z'), 34},  // 10 units still fit 24 bytes
      {std::u16string(11, u'z'), 45},
  };
  for (const Case& c : cases) {
    const std::u16string e2 = DefaultCipher().EncryptE2(c.text);
    EXPECT_EQ(e2.size(), c.e2Length);
    EXPECT_TRUE(e2.starts_with(u"e2"));
    for (const char16_t unit : e2.substr(2)) {
      // '9' and the 63 characters from '@' to '~' make up the 64 values of six bits.
      EXPECT_TRUE(unit == u'9' || (unit >= u'@' && unit <= u'~')) << static_cast<int>(unit);
    }
    EXPECT_EQ(DefaultCipher().DecryptE2(e2), c.text);
  }
}

TEST(E2Cipher, PlaintextHoldsMarkerTextTerminatorAndNonZeroFiller) {
  // Filler differs between encryptions, so 50 rounds look at 400 filler bytes rather than 8.
  for (int round = 0; round < 50; ++round) {
    const std::u16string e2 = DefaultCipher().EncryptE2(u"ab");
    const std::string plain = PlaintextOf(DefaultCipher(), e2);
    ASSERT_EQ(plain.size(), 16u);
    // The literal is split because "\xFEa" would read the 'a' as another hexadecimal digit; the
    // length 8 keeps the zero bytes.
    EXPECT_EQ(plain.substr(0, 8), std::string("\xFF\xFE"
                                              "a\0b\0\0\0",
                                              8));
    for (std::size_t i = 8; i < plain.size(); ++i) EXPECT_NE(plain[i], '\0');
  }
}

// The difference comes from the filler: "same" uses 12 of its 16 bytes and leaves 4. A text of six
// units, such as "secret", fills the 16 bytes exactly and would not do here.
TEST(E2Cipher, TwoEncryptionsDifferAndBothDecrypt) {
  const std::u16string first = DefaultCipher().EncryptE2(u"same");
  const std::u16string second = DefaultCipher().EncryptE2(u"same");
  EXPECT_NE(first, second);
  EXPECT_EQ(DefaultCipher().DecryptE2(first), u"same");
  EXPECT_EQ(DefaultCipher().DecryptE2(second), u"same");
}

// The marker is case-sensitive, so "E2abc" is refused as well.
TEST(E2Cipher, TextsThatAreNotE2AreLeftAlone) {
  for (const std::u16string_view text : {u"", u"e", u"abc", u"E2abc", u"12345"}) {
    EXPECT_EQ(DefaultCipher().DecryptE2(text), std::nullopt)
        << std::string(text.begin(), text.end());
  }
}

TEST(E2Cipher, DamagedTextDecryptsToSomethingElse) {
  std::u16string e2 = DefaultCipher().EncryptE2(u"secret");
  // Picks a letter that differs from the present one. The form has no check of its own, so damage
  // shows as a wrong text and not as a failure.
  e2[5] = e2[5] == u'A' ? u'B' : u'A';
  const auto plain = DefaultCipher().DecryptE2(e2);
  ASSERT_TRUE(plain);
  EXPECT_NE(*plain, u"secret");
  // Short and odd-length bodies decrypt without complaint too.
  EXPECT_TRUE(DefaultCipher().DecryptE2(u"e2"));
  EXPECT_TRUE(DefaultCipher().DecryptE2(u"e2XVIcXVIcXVIcX"));
}

// Without the mark FF FE the bytes are read as Windows-1252, where 0x80 is the euro sign, up to
// the zero byte.
TEST(E2Cipher, PlaintextWithoutMarkerIsReadInTheDefaultCodePage) {
  // Encrypt 8-bit text by hand: "caf\xE9 \x80" then a zero byte and filler.
  std::string plain("caf\xE9 \x80\0\x11\x22\x33\x44\x55\x66\x77\x88\x99", 16);
  for (std::size_t at = 0; at < plain.size(); at += 8) {
    auto word = [&](std::size_t i) {
      std::uint32_t w = 0;
      for (std::size_t k = 4; k > 0; --k)
        w = (w << 8) | static_cast<unsigned char>(plain[i + k - 1]);
      return w;
    };
    const Block out = DefaultCipher().blowfish().EncryptBlock({word(at), word(at + 4)});
    for (std::size_t k = 0; k < 4; ++k) {
      plain[at + k] = static_cast<char>((out.left >> (8 * k)) & 0xFF);
      plain[at + 4 + k] = static_cast<char>((out.right >> (8 * k)) & 0xFF);
    }
  }
  EXPECT_EQ(DefaultCipher().DecryptE2(u"e2" + Encode6Bit(plain)), u"caf\u00E9 \u20AC");
}

TEST(E2Cipher, OnlyTheFirstEightBytesOfTheKeyTextCount) {
  const E2Cipher shortKey(PublishedTables(), "Harbor T");
  // This key differs in the eighth byte, the last one that counts.
  const E2Cipher otherKey(PublishedTables(), "Harbor X and more");
  const std::u16string e2 = DefaultCipher().EncryptE2(u"pw");
  EXPECT_EQ(shortKey.DecryptE2(e2), u"pw");
  EXPECT_NE(otherKey.DecryptE2(e2), u"pw");
}

}  // namespace
}  // namespace formpost
