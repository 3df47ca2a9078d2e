// Reading one page: its text ends at the first zero byte, a large page is read window by window
// and gives what the page held whole gives, and the buffer is reused safely.
#include "sitefind/page_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sitefind/text_windows.h"
#include "tests/support/scratch_folder.h"

namespace sitefind {
namespace {

using cgitest::ScratchFolder;

// Each test writes pages into a scratch folder, opens them through the platform's file reader and
// compares the optional facts the matcher returns. An empty result means no hit or a page that
// could not be opened; otherwise it holds the diagram flag, the title and the description. The
// helper here builds a new query and a new matcher for each call, so nothing carries over between
// its pages. Only the last test keeps one matcher for several pages, and there the order of the
// pages matters.
std::optional<PageFacts> MatchOne(const ScratchFolder& tree, const std::string& name,
                                  const std::vector<std::string>& words,
                                  const std::string& mode = "or") {
  const SearchQuery query(words, mode);
  return PageMatcher(query).MatchFile(platform::FileReader::Open(tree.NarrowFolderText() + name));
}

TEST(PageMatcher, TextEndsAtTheFirstZeroByte) {
  ScratchFolder tree;
  // The length is passed because a string built from the bare literal would end at the zero byte.
  // Here 3 + 7 bytes come before it, then the zero, a blank and the word, 15 in all.
  tree.Write("late.htm", std::string("<h>nothing\0 cat", 15));
  tree.Write("early.htm", std::string("<h>cat\0 dog", 11));
  EXPECT_FALSE(MatchOne(tree, "late.htm", {"CAT"}));
  EXPECT_TRUE(MatchOne(tree, "early.htm", {"CAT"}));
  EXPECT_FALSE(MatchOne(tree, "early.htm", {"DOG"}));
  // A file that cannot be opened gives no facts, just as a page without the word does.
  EXPECT_FALSE(MatchOne(tree, "missing.htm", {"CAT"}));
}

TEST(PageMatcher, FoldsOnlyTheListedLatin1Letters) {
  ScratchFolder tree;
  tree.Write("small.htm", "caf\xE9");
  tree.Write("capital.htm", "CAF\xC9");
  tree.Write("cedilla.htm", "gar\xE7on");
  tree.Write("capital-cedilla.htm", "GAR\xC7ON");
  // E9 folds to C9, so both spellings match. E7 stays as it is, so a page holding C7 does not
  // match a word holding E7.
  EXPECT_TRUE(MatchOne(tree, "small.htm", {"CAF\xC9"}));
  EXPECT_TRUE(MatchOne(tree, "capital.htm", {"CAF\xC9"}));
  EXPECT_TRUE(MatchOne(tree, "cedilla.htm", {"GAR\xE7ON"}));
  EXPECT_FALSE(MatchOne(tree, "capital-cedilla.htm", {"GAR\xE7ON"}));
}

// Pages larger than one read, with the words, the tags, the title, the description and a zero
// byte placed across the places where one read ends and the next begins.
TEST(PageMatcher, ReadsALargePageWindowByWindow) {
  const std::size_t read = TextWindows::kReadSize;
  // Filler up to `at`, then `text`, then filler up to `size`.
  const auto page = [](std::size_t at, const std::string& text, std::size_t size = 0) {
    // The opening tag takes three bytes, so the text starts exactly at the given offset. An offset
    // below 3 would wrap around, since the subtraction is unsigned.
    std::string bytes = "<h>" + std::string(at - 3, '.') + text;
    if (bytes.size() < size) bytes.append(size - bytes.size(), '.');
    return bytes;
  };
  const std::string head = "<h><title>Early</title><meta name=\"description\" content=\"Ab\">";
  struct Case {
    std::string bytes;
    std::vector<std::string> words;
    std::string mode;
    std::optional<PageFacts> facts;
  };
  // With an offset of read - 2, the first two letters end one read and the third begins the next;
  // with read - 3 the word ends exactly at the border. The fourth page keeps its early title while
  // the second word is found only after two more reads' worth of bytes. The diagram page has its
  // marker long after the word, so a hit alone must not end the reading. In the page with the zero
  // byte, the second word comes after it and does not count.
  const Case cases[] = {
      {page(read - 3, "cat"), {"CAT"}, "or", PageFacts{}},
      {page(read - 2, "cat", 3 * read), {"CAT"}, "or", PageFacts{}},
      {page(2 * read + 5, "dog", 3 * read), {"CAT", "DOG"}, "or", PageFacts{}},
      {head + page(read, "cat", 2 * read) + "dog",
       {"CAT", "DOG"},
       "and",
       PageFacts{false, "Early", "AB"}},
      {page(read - 5, "<title>Across the reads</TITLE>cat"),
       {"CAT"},
       "or",
       PageFacts{false, "Across the reads", std::nullopt}},
      {page(read - 40, "<META NAME=\"DESCRIPTION\" CONTENT=\"over the edge\">cat", 2 * read),
       {"CAT"},
       "or",
       PageFacts{false, std::nullopt, "OVER THE EDGE"}},
      {page(read - 10, "cat " + std::string(read, 'x') + " content_is_a_brennicor_diagram"),
       {"CAT"},
       "or",
       PageFacts{true, std::nullopt, std::nullopt}},
      {page(read - 10, std::string("cat\0", 4) + "content_is_a_brennicor_diagram dog", 2 * read),
       {"CAT", "DOG"},
       "and",
       std::nullopt},
      {page(read + 100, "cat", 2 * read), {"CAT", "DOG"}, "and", std::nullopt},
  };
  ScratchFolder tree;
  for (const Case& c : cases) {
    tree.Write("big.htm", c.bytes);
    EXPECT_EQ(MatchOne(tree, "big.htm", c.words, c.mode), c.facts)
        << c.bytes.size() << " bytes, " << c.words.size() << " words " << c.mode;
  }
}

TEST(PageMatcher, ReusedBufferLeavesNothingOfThePagesBefore) {
  ScratchFolder tree;
  // The first page is longer than one read and has both a title and a description, so leftovers of
  // either would show in the shorter pages that follow.
  tree.Write("long.htm",
             "<h><title>A long title</title><meta name=\"description\" content=\"d\">cat" +
                 std::string(TextWindows::kReadSize, 'x'));
  tree.Write("short.htm", "<h>cat");
  tree.Write("diagram.htm", "<h><title>Diagram</title>content_is_a_brennicor_diagram cat");
  const std::vector<std::string> words{"CAT"};
  const SearchQuery query(words, "or");
  PageMatcher matcher(query);
  EXPECT_EQ(matcher.MatchFile(platform::FileReader::Open(tree.NarrowFolderText() + "long.htm")),
            (PageFacts{false, "A long title", "D"}));
  EXPECT_EQ(matcher.MatchFile(platform::FileReader::Open(tree.NarrowFolderText() + "short.htm")),
            PageFacts{});
  // This page has no description, so a stale one would show here. The extra parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(matcher.MatchFile(platform::FileReader::Open(tree.NarrowFolderText() + "diagram.htm")),
            (PageFacts{true, "Diagram", {}}));
}

}  // namespace
}  // namespace sitefind
