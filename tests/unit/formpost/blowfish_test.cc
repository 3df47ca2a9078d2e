/*
 * Checks the block cipher against fixed vectors and against Nettle, in both directions, then
 * checks the parser that reads cipher tables from text. All three tests rest on PublishedTables():
 * the first two build ciphers from it, and the last writes it out as text and expects the parser
 * to give it back. A block is two 32-bit words, and byte strings are turned into words with the
 * high byte first.
 */
#include "formpost/blowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#ifndef _WIN32
#include <nettle/blowfish.h>
#endif

namespace formpost {
namespace {

#ifndef _WIN32
// Only the cross-check with the reference library (not in the Windows build) needs it.
std::uint32_t BigEndianWord(const std::string& bytes, std::size_t at) {
  // The bytes 01 23 45 67 give 0x01234567. The cast to unsigned char stops a byte above 0x7F from
  // being sign-extended over the bytes already gathered. Four bytes must exist from `at` on.
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i)
    word = (word << 8) | static_cast<unsigned char>(bytes[at + i]);
  return word;
}
#endif

std::string Bytes(std::uint64_t value) {
  std::string bytes(8, '\0');
  // The lowest byte goes last, so 0x0123456789ABCDEF becomes the key bytes 01, 23 and so on up to
  // EF.
  for (std::size_t i = 0; i < 8; ++i) bytes[7 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The published test vectors, in the published big-endian word order.
TEST(Blowfish, PublishedVectorsWithPublishedTables) {
  struct Case {
    std::uint64_t key, plain, cipher;
  };
  const Case cases[] = {
      {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
      {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
      {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
  };
  for (const Case& c : cases) {
    const Blowfish cipher(PublishedTables(), Bytes(c.key));
    // The high half of the 64-bit number is the left word: 0x0123456789ABCDEF would split into
    // 0x01234567 and 0x89ABCDEF.
    const Block plain{static_cast<std::uint32_t>(c.plain >> 32),
                      static_cast<std::uint32_t>(c.plain)};
    const Block expected{static_cast<std::uint32_t>(c.cipher >> 32),
                         static_cast<std::uint32_t>(c.cipher)};
    EXPECT_EQ(cipher.EncryptBlock(plain), expected) << std::hex << c.key;
    EXPECT_EQ(cipher.DecryptBlock(expected), plain) << std::hex << c.key;
  }
}

#ifndef _WIN32
// An independent implementation of the published cipher agrees on random keys and blocks.
TEST(Blowfish, AgreesWithAnIndependentImplementation) {
  // The fixed seed repeats the same keys and blocks on each run, so a failing round number can be
  // looked at again.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> keyLength(BLOWFISH_MIN_KEY_SIZE,
                                                       BLOWFISH_MAX_KEY_SIZE);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    std::string key(keyLength(random), '\0');
    for (char& c : key) c = static_cast<char>(byte(random));
    blowfish_ctx reference;
    if (blowfish_set_key(&reference, key.size(),
                         reinterpret_cast<const std::uint8_t*>(key.data())) == 0) {
      continue;  // a weak key, which the reference refuses
    }
    std::string plain(8, '\0');
    for (char& c : plain) c = static_cast<char>(byte(random));
    std::string expected(8, '\0');
    blowfish_encrypt(&reference, 8, reinterpret_cast<std::uint8_t*>(expected.data()),
                     reinterpret_cast<const std::uint8_t*>(plain.data()));

    const Blowfish cipher(PublishedTables(), key);
    const Block in{BigEndianWord(plain, 0), BigEndianWord(plain, 4)};
    const Block out{BigEndianWord(expected, 0), BigEndianWord(expected, 4)};
    ASSERT_EQ(cipher.EncryptBlock(in), out) << "round " << round;
    ASSERT_EQ(cipher.DecryptBlock(out), in) << "round " << round;
    ++compared;
  }
  // Refused keys are skipped without a check, so this makes sure that at least 251 of the 300
  // rounds really compared something.
  EXPECT_GT(compared, 250);
}
#endif

TEST(CipherTables, TablesTextReadsBackTheSameWords) {
  const CipherTables& published = PublishedTables();
  // The text mixes the spellings the parser has to take: padded lower-case words with 0x and a
  // comma, bare upper-case words ended by a tab, and comment lines between them.
  std::string text = "# a comment line\n";
  char word[16];
  for (const std::uint32_t p : published.p) {
    std::snprintf(word, sizeof word, "0x%08x,", p);
    text += word;
  }
  text += "\n";
  for (const auto& box : published.s) {
    text += "# next box\n";
    for (const std::uint32_t w : box) {
      std::snprintf(word, sizeof word, "%X\t", w);
      text += word;
    }
  }
  EXPECT_EQ(ParseTablesText(text), published);

  EXPECT_FALSE(ParseTablesText(text + " 1"));                                        // 1043 words
  // The text ends in a tab, so the search starts one character before it and finds the tab ahead
  // of the last word. Cutting there drops one word of the 18 + 4 * 256 = 1042.
  EXPECT_FALSE(ParseTablesText(text.substr(0, text.rfind('\t', text.size() - 2))));  // 1041
  EXPECT_FALSE(ParseTablesText("123456789" + text));  // more than 32 bits
  EXPECT_FALSE(ParseTablesText("XYZ " + text));       // not hexadecimal
  EXPECT_TRUE(ParseTablesText(text + "# trailing comment 1 2 3"));
}

}  // namespace
}  // namespace formpost
