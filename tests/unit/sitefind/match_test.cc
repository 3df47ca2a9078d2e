// The and/or rule of the word test.
#include "sitefind/match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sitefind {
namespace {

TEST(Matches, AppliesTheModeToTheWords) {
  struct Case {
    std::vector<std::string> words;
    std::string mode;
    std::string text;
    bool matches;
  };
  const Case cases[] = {
      {{"CAT"}, "or", "<P>CONCATENATE</P>", true},  // inside a longer word
      {{"TITLE"}, "or", "<TITLE>X</TITLE>", true},  // markup counts
      {{"A", "B"}, "and", "AAA", false},
      {{"A", "B"}, "and", "BA", true},
      {{"A", "B"}, "or", "AAA", true},
      {{"A", "B"}, "or", "CCC", false},
      {{"A", "B"}, "AND", "AAA", true},  // only the exact "and" asks for every word
      {{"A", "B"}, "xor", "BBB", true},
      {{"Q"}, "and", "", false},
      {{"CAT", "DOG", "CAT"}, "and", "CAT DOG", true},  // a repeated word is one word
      {{"CAT", "DOG", "CAT"}, "and", "CAT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matches(c.text, SearchQuery(c.words, c.mode)), c.matches)
        << c.mode << " on " << c.text;
  }
}

TEST(SearchQuery, PreparesEachDistinctWordOnce) {
  const std::vector<std::string> words{"AB", "CD", "AB", "AB", "CD", "EF"};
  const SearchQuery query(words, "or");
  ASSERT_EQ(query.words.size(), 3u);
  EXPECT_EQ(query.words[0].needle(), "AB");
  EXPECT_EQ(query.words[2].needle(), "EF");
}

}  // namespace
}  // namespace sitefind
