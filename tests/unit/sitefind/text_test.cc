// Folding, the fast text search and the search words.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sitefind/block_scan.h"
#include "sitefind/fold.h"
#include "sitefind/search_words.h"
#include "sitefind/text_finder.h"

namespace sitefind {
namespace {

TEST(Fold, FoldsAsciiAndTheNineteenLatin1LettersOnly) {
  struct Case {
    unsigned char in, out;
  };
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'`', '`'},   {0x00, 0x00},
      {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFD, 0xDD}, {0xF8, 0xD8}, {0xC9, 0xC9},  // é and its capital
      {0xE7, 0xE7}, {0xE2, 0xE2}, {0xF1, 0xF1}, {0xFF, 0xFF}, {0xDF, 0xDF}, {0xFE, 0xFE},
      {0xF7, 0xF7},  // the division sign sits among the small letters but is not one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldByte(c.in), c.out) << "byte " << int{c.in};
  }
  std::string text(
      "caf\xE9 \xE7"
      "a\0b",
      8);
  UpperCaseLatin1(text);
  EXPECT_EQ(text, std::string("CAF\xC9 \xE7"
                              "A\0B",
                              8));
}

TEST(TextFinder, FindsTheFirstOccurrence) {
  struct Case {
    std::string needle, text;
    std::size_t at;
  };
  const Case cases[] = {
      {"CAT", "CONCATENATE", 3},
      {"CAT", "CA", TextFinder::npos},
      {"A", "BBA", 2},
      {"AB", "AAAB", 2},
      {"ABAB", "ABAABABAB", 3},
      {"</TITLE>", "<TITLE>X</TITLE></TITLE>", 8},
      {"X", "", TextFinder::npos},
      {"", "ANY", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFinder(c.needle).Find(c.text), c.at) << c.needle << " in " << c.text;
  }
}

// The shift table must never skip an occurrence: compare with the plain search on many
// small-alphabet texts, where near-misses and overlaps are common.
TEST(TextFinder, AgreesWithThePlainSearch) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> letter(0, 2);
  std::uniform_int_distribution<std::size_t> length(1, 6);
  for (int round = 0; round < 3000; ++round) {
    std::string needle, text;
    for (std::size_t i = length(random); i > 0; --i)
      needle += static_cast<char>('A' + letter(random));
    for (std::size_t i = length(random) * 8; i > 0; --i)
      text += static_cast<char>('A' + letter(random));
    ASSERT_EQ(TextFinder(needle).Find(text), text.find(needle)) << needle << " in " << text;
  }
}

// Page bytes are searched as read: every letter case that folds to the needle matches, and
// nothing else does, on both sides of the sixteen-byte blocks of the scan.
TEST(TextFinder, FindsFoldedNeedlesInTextAsRead) {
  struct Case {
    std::string needle, text;
    std::size_t at;
  };
  const std::string padding(40, '.');
  const Case cases[] = {
      {"cat", "ConCaTenate", 3},  // the needle is folded too
      {"CAF\xC9", padding + "caf\xE9", 40},
      {"CAF\xC9", padding + "CAF\xC9", 40},
      {"GAR\xE7ON", padding + "GAR\xC7ON gar\xE7on", 47},  // \xE7 has no capital
      {"GAR\xC7ON", padding + "gar\xE7on", TextFinder::npos},
      {"[X]", padding + "{x}[x]", 43},  // 0x5B and 0x7B differ by 0x20 but are not letters
      {"@", padding + "`@", 41},
      {"Q", padding + "q", 40},
      {"QX", padding + "q" + padding + "x" + "Qx", 82},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFinder(c.needle).Find(c.text), c.at) << c.needle << " in " << c.text;
  }
}

// Random texts over bytes whose folding is easy to get wrong, long enough for the vector scan,
// against a plain search of the folded text.
TEST(TextFinder, AgreesWithThePlainSearchOfTheFoldedText) {
  const unsigned char alphabet[] = {'a', 'A', 'b', 'B', '[', '{', 0xC9, 0xE9, 0xC7, 0xE7};
  std::mt19937 random(54321);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<std::size_t> needleLength(1, 5);
  std::uniform_int_distribution<std::size_t> textLength(0, 120);
  for (int round = 0; round < 3000; ++round) {
    std::string needle, text;
    for (std::size_t i = needleLength(random); i > 0; --i)
      needle += static_cast<char>(alphabet[pick(random)]);
    for (std::size_t i = textLength(random); i > 0; --i)
      text += static_cast<char>(alphabet[pick(random)]);
    std::string foldedNeedle = needle, foldedText = text;
    UpperCaseLatin1(foldedNeedle);
    UpperCaseLatin1(foldedText);
    ASSERT_EQ(TextFinder(needle).Find(text), foldedText.find(foldedNeedle))
        << needle << " in " << text;
  }
}

std::string Repeated(const std::string& part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Texts made of the needle's own bytes, where every place looks like a start: the search stays
// linear in the text (a few comparisons per byte), where comparing the whole needle at every
// place would cost the text's length times the needle's.
TEST(TextFinder, ComparesAFewTimesTheTextAtMost) {
  struct Case {
    std::string needle, text;
    std::size_t at;
  };
  const std::string runOfA(200000, 'a');
  const std::string longNeedle = std::string(3000, 'A') + "E";
  const Case cases[] = {
      {longNeedle, runOfA, TextFinder::npos},
      {longNeedle, runOfA + "e", runOfA.size() + 1 - longNeedle.size()},
      {"ABABABAC", Repeated("ab", 100000), TextFinder::npos},
      {std::string(200, 'A') + "B" + std::string(201, 'A'),
       Repeated(std::string(200, 'A') + "B", 1000), TextFinder::npos},
  };
  for (const Case& c : cases) {
    const TextFinder::Search search = TextFinder(c.needle).Scan(c.text);
    EXPECT_EQ(search.at, c.at) << c.needle.size() << "-byte needle";
    EXPECT_LE(search.comparisons, 4 * c.text.size() + c.needle.size())
        << c.needle.size() << "-byte needle";
  }
}

// Long texts over two letters, where the search soon goes on with the scan that never looks
// back, against a plain search of the folded text.
TEST(TextFinder, AgreesWithThePlainSearchOnRepetitiveTexts) {
  std::mt19937 random(777);
  std::uniform_int_distribution<int> coin(0, 15);
  std::uniform_int_distribution<std::size_t> needleLength(2, 40);
  for (int round = 0; round < 300; ++round) {
    std::string needle, text;
    for (std::size_t i = needleLength(random); i > 0; --i) needle += coin(random) == 0 ? 'B' : 'a';
    for (std::size_t i = 0; i < 3000; ++i) text += coin(random) == 0 ? 'b' : 'A';
    std::string foldedNeedle = needle, foldedText = text;
    UpperCaseLatin1(foldedNeedle);
    UpperCaseLatin1(foldedText);
    ASSERT_EQ(TextFinder(needle).Find(text), foldedText.find(foldedNeedle))
        << needle << " in " << text;
  }
}

// Every vector scan the processor runs (not only the one the search picks) reports exactly the
// starts where both probes fit, block by block, and stops at the last whole block.
TEST(BlockScan, EveryScanFindsTheStartsWhereBothProbesFit) {
  const block_scan::Probe rare{3, 0x20, 'q'};  // Q or q three bytes on
  const block_scan::Probe other{0, 0, '<'};
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> pick(0, 3);
  const char bytes[] = {'q', 'Q', '<', '.'};
  const block_scan::Scanners scanners = block_scan::AvailableScanners();
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (std::size_t i = 0; i < 300; ++i) text += bytes[pick(random)];
    const std::size_t starts = text.size() - 3 - static_cast<std::size_t>(round % 70);
    for (std::size_t s = 0; s < scanners.count; ++s) {
      const block_scan::Scanner& scanner = scanners.list[s];
      std::string found(starts, '-');
      std::size_t at = 0;
      for (;;) {
        const block_scan::Block block = scanner.next(text.data(), at, starts, rare, other);
        ASSERT_EQ(block.at % scanner.width, 0u) << scanner.name;
        if (block.candidates == 0) {
          ASSERT_LT(starts - block.at, scanner.width) << scanner.name;
          at = block.at;
          break;
        }
        for (std::size_t bit = 0; bit < scanner.width; ++bit) {
          if ((block.candidates >> bit) & 1u) found[block.at + bit] = '+';
        }
        at = block.at + scanner.width;
      }
      std::string expected(starts, '-');
      for (std::size_t i = 0; i < at; ++i) {
        if ((text[i + 3] | 0x20) == 'q' && text[i] == '<') expected[i] = '+';
      }
      ASSERT_EQ(found, expected) << scanner.name << " round " << round;
    }
  }
}

TEST(SplitWords, CutsAtBlanksAndFolds) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"cat dog", {"CAT", "DOG"}},
      {"  cat   dog ", {"CAT", "DOG"}},
      {"", {}},
      {"   ", {}},
      {"caf\xE9 gar\xE7on", {"CAF\xC9", "GAR\xE7ON"}},
      {"a\tb c", {"A\tB", "C"}},
      {"x x", {"X", "X"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitWords(c.text), c.words) << c.text;
  }
}

TEST(SearchDisplay, JoinsWordsWithTheModeAndEscapesBoth) {
  EXPECT_EQ(SearchDisplay({"A", "B"}, "or"), "<B>A</B> or <B>B</B>");
  EXPECT_EQ(SearchDisplay({"A", "B", "C"}, "AND"), "<B>A</B> AND <B>B</B> AND <B>C</B>");
  EXPECT_EQ(SearchDisplay({"A"}, "and"), "<B>A</B>");
  EXPECT_EQ(SearchDisplay({"<SCRIPT>", "'&\""}, "<i>"),
            "<B>&lt;SCRIPT&gt;</B> &lt;i&gt; <B>&#39;&amp;&quot;</B>");
}

}  // namespace
}  // namespace sitefind
