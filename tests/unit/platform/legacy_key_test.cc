/*
 * Checks that a key derived from a text encrypts to fixed known bytes, that a repeated call gives
 * the same result and that applying the key twice restores the input.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Puts the low byte first, so 's' becomes 73 00 and the seven characters of "secret1" become 14
// bytes.
std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST(LegacyKey, EncryptsAsTheBaseProviderDoesAndAlwaysFromTheStart) {
  const auto key = platform::LegacyKey::Derive("Brennicor");
  ASSERT_TRUE(key);
  const std::string expected("\x98\x48\xaa\xe6\xba\xf1\x4c\xec\xf8\xd8\xc0\xd4\x6a\x25", 14);
  EXPECT_EQ(key->Apply(Utf16LeBytes(u"secret1")), expected);
  // Repeated on the same key object, which must carry no cipher state over from the call before.
  EXPECT_EQ(key->Apply(Utf16LeBytes(u"secret1")), expected);
  EXPECT_EQ(key->Apply(expected), Utf16LeBytes(u"secret1"));
  EXPECT_EQ(key->Apply(""), "");
  EXPECT_NE(platform::LegacyKey::Derive("Other")->Apply(Utf16LeBytes(u"secret1")), expected);
}

}  // namespace
