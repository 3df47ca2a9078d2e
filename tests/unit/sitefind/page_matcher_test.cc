// Reading one page: its text ends at the first zero byte, its buffers are reused safely.
#include "sitefind/page_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace sitefind {
namespace {

using cgitest::ScratchFolder;

std::optional<Hit> MatchOne(PageMatcher& matcher, const ScratchFolder& tree,
                            const std::string& name, const std::vector<std::string>& words,
                            const std::string& mode = "or") {
  return matcher.MatchFile(tree.NarrowFolderText() + name, SearchQuery(words, mode));
}

TEST(PageMatcher, TextEndsAtTheFirstZeroByte) {
  ScratchFolder tree;
  tree.Write("late.htm", std::string("<h>nothing\0 cat", 15));
  tree.Write("early.htm", std::string("<h>cat\0 dog", 11));
  PageMatcher matcher;
  EXPECT_FALSE(MatchOne(matcher, tree, "late.htm", {"CAT"}));
  EXPECT_TRUE(MatchOne(matcher, tree, "early.htm", {"CAT"}));
  EXPECT_FALSE(MatchOne(matcher, tree, "early.htm", {"DOG"}));
}

TEST(PageMatcher, FoldsOnlyTheListedLatin1Letters) {
  ScratchFolder tree;
  tree.Write("small.htm", "caf\xE9");
  tree.Write("capital.htm", "CAF\xC9");
  tree.Write("cedilla.htm", "gar\xE7on");
  tree.Write("capital-cedilla.htm", "GAR\xC7ON");
  PageMatcher matcher;
  EXPECT_TRUE(MatchOne(matcher, tree, "small.htm", {"CAF\xC9"}));
  EXPECT_TRUE(MatchOne(matcher, tree, "capital.htm", {"CAF\xC9"}));
  EXPECT_TRUE(MatchOne(matcher, tree, "cedilla.htm", {"GAR\xE7ON"}));
  EXPECT_FALSE(MatchOne(matcher, tree, "capital-cedilla.htm", {"GAR\xE7ON"}));
}

TEST(PageMatcher, ReusedBuffersLeaveNothingOfTheFilesBefore) {
  ScratchFolder tree;
  tree.Write("long.htm",
             "<h><title>A long title</title><meta name=\"description\" content=\"d\">cat");
  tree.Write("short.htm", "<h>cat");
  tree.Write("diagram.htm", "<h><title>Diagram</title>content_is_a_brennicor_diagram cat");
  PageMatcher matcher;

  const auto longHit = MatchOne(matcher, tree, "long.htm", {"CAT"});
  ASSERT_TRUE(longHit);
  EXPECT_EQ(longHit->linkText, "A long title</A><BR>D");
  EXPECT_FALSE(longHit->isDiagram);

  EXPECT_FALSE(MatchOne(matcher, tree, "short.htm", {"TITLE"}));
  const auto shortHit = MatchOne(matcher, tree, "short.htm", {"CAT"});
  ASSERT_TRUE(shortHit);
  EXPECT_EQ(shortHit->linkText, "short.htm</A>");

  const auto diagramHit = MatchOne(matcher, tree, "diagram.htm", {"CAT"});
  ASSERT_TRUE(diagramHit);
  EXPECT_TRUE(diagramHit->isDiagram);
  EXPECT_EQ(diagramHit->linkText, "Diagram</A>");
}

}  // namespace
}  // namespace sitefind
