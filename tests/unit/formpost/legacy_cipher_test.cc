/*
 * Decrypts legacy texts, which are six-bit characters over encrypted UTF-16 bytes, and checks
 * where the reading stops and that the passphrase matters.
 */
#include "formpost/legacy_cipher.h"

#include <gtest/gtest.h>

#include "formpost/six_bit.h"

namespace formpost {
namespace {

// A text that a provider of the platform's cryptography interface encrypted from "secret1".
TEST(LegacyCipher, DecryptsAKnownTextTheSameEachTime) {
  const LegacyCipher cipher("Brennicor");
  EXPECT_EQ(cipher.DecryptLegacy(u"fDbjykkqSNsxvLCTZbT"), u"secret1");
  // Repeated to show that the first call leaves no key state behind that would change the next.
  EXPECT_EQ(cipher.DecryptLegacy(u"fDbjykkqSNsxvLCTZbT"), u"secret1");
  EXPECT_EQ(cipher.DecryptLegacy(u""), u"");
}

TEST(LegacyCipher, ReadsUpToTheTerminator) {
  const auto key = platform::LegacyKey::Derive("Brennicor");
  ASSERT_TRUE(key);
  const LegacyCipher cipher("Brennicor");
  // "pw" with no terminator, with one, and with an "x" after it; the explicit lengths keep the
  // zero bytes.
  for (const std::string& plain :
       {std::string("p\0w\0", 4), std::string("p\0w\0\0\0", 6), std::string("p\0w\0\0\0x\0", 8)}) {
    const auto encrypted = key->Apply(plain);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(cipher.DecryptLegacy(Encode6Bit(*encrypted)), u"pw");
  }
}

TEST(LegacyCipher, ThePassphraseIsASetting) {
  const LegacyCipher other("Another phrase");
  const auto plain = other.DecryptLegacy(u"fDbjykkqSNsxvLCTZbT");
  // Another passphrase still gives a text, only a different one.
  ASSERT_TRUE(plain);
  EXPECT_NE(*plain, u"secret1");
}

}  // namespace
}  // namespace formpost
