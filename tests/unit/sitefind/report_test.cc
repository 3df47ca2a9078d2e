// The hit report: link text from title and description, target, address and line.
#include "sitefind/report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sitefind/page_facts.h"

namespace sitefind {
namespace {

// The facts of the page gathered window by window, with every window size from the least the
// finder allows up to the page's size: each must agree with the page held whole.
PageFacts WindowedFactsOf(std::string_view page) {
  const PageFacts whole = FactsOf(page);
  const std::size_t overlap = PageFactsFinder::Overlap();
  // The smallest window is one byte longer than the overlap, because the step is their difference
  // and a step of zero would never end. A page too short for such a window, such as a single
  // letter, skips the loop and is only checked whole.
  for (std::size_t size = overlap + 1; size < page.size(); ++size) {
    PageFactsFinder finder;
    // Neighbouring windows share the overlap, so a tag cut by one border lies whole in the next
    // window. If the overlap were 30, windows of 40 bytes would start at 0, 10, 20 and so on.
    for (std::size_t start = 0;; start += size - overlap) {
      finder.Look(page.substr(start, size), start);
      // Stopping at the window that reaches the end also keeps the next start inside the page;
      // substr throws for a start past the end.
      if (start + size >= page.size()) break;
    }
    EXPECT_EQ(finder.Facts(), whole) << "windows of " << size << " bytes over " << page;
  }
  // The facts of the whole page are returned even after a mismatch, which has already failed the
  // test without stopping it.
  return whole;
}

// Pages without a usable title fall back to the file name, so the default path explains the
// page.htm in the expected texts.
std::string LinkTextOf(const std::string& page, const std::string& path = "/site/page.htm") {
  return LinkText(WindowedFactsOf(page), path);
}

TEST(LinkText, UsesTheTitleOnlyWhenUsable) {
  struct Case {
    std::string page, linkText;
  };
  // A title needs at least two characters, something before its opening tag, and a closing tag. A
  // closing tag that comes before the opening one also rules the title out, even if a second one
  // follows. What lies between the tags is kept as it is, line breaks included.
  const Case cases[] = {
      {"<html><title>Order process</title>", "Order process</A>"},
      {"<html><TITLE>Mixed Case</TITLE>", "Mixed Case</A>"},
      {"<h><title>AB</title>", "AB</A>"},  // two characters are enough
      {"<h><title>A\r\n&amp;<b></title>", "A\r\n&amp;<b></A>"},
      {"<h><title>X</title>", "page.htm</A>"},
      {"<h><title></title>", "page.htm</A>"},
      {"<h></title><title>Late</title>", "page.htm</A>"},
      {"<h><title>Never closed", "page.htm</A>"},
      {"<h>no title", "page.htm</A>"},
      {"<title>At the start</title>", "page.htm</A>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkTextOf(c.page), c.linkText) << c.page;
  }
}

TEST(LinkText, AppendsTheDescriptionInCapitals) {
  struct Case {
    std::string page, linkText;
  };
  // The description is found only with double quotes, the name before the content and a single
  // blank between them. An empty description still adds the line break, while an unclosed one adds
  // nothing.
  const Case cases[] = {
      {"<h><title>Order</title><META NAME=\"DESCRIPTION\" CONTENT=\"Overview\">",
       "Order</A><BR>OVERVIEW"},
      {"<h><meta name=\"description\" content=\"caf\xE9 d\xE7\">", "page.htm</A><BR>CAF\xC9 D\xE7"},
      {"<h><meta name=\"description\" content=\"\">", "page.htm</A><BR>"},
      {"<h><meta name='description' content='x'>", "page.htm</A>"},
      {"<h><meta content=\"x\" name=\"description\">", "page.htm</A>"},
      {"<h><meta name=\"description\"  content=\"x\">", "page.htm</A>"},
      {"<h><meta name=\"description\" content=\"unclosed", "page.htm</A>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkTextOf(c.page), c.linkText) << c.page;
  }
}

// Both kinds of slash count and the later one decides, so a mixed path is cut at its backslash. A
// path with neither is used whole.
TEST(LinkText, FileNameIsWhatFollowsTheLastSeparators) {
  EXPECT_EQ(LinkTextOf("x", "/site/sub/My Page.htm"), "My Page.htm</A>");
  EXPECT_EQ(LinkTextOf("x", "C:\\site\\models\\Order.htm"), "Order.htm</A>");
  EXPECT_EQ(LinkTextOf("x", "site/a\\b.htm"), "b.htm</A>");
  EXPECT_EQ(LinkTextOf("x", "top.htm"), "top.htm</A>");
}

TEST(DiagramMarker, FoundInAnyLetterCaseAnywhere) {
  EXPECT_TRUE(WindowedFactsOf("<body>see content_is_a_Brennicor_diagram here</body>").isDiagram);
  // The marker here lacks its last letter, so a partial match must not count.
  EXPECT_FALSE(WindowedFactsOf("<body>CONTENT_IS_A_BRENNICOR_DIAGRA</body>").isDiagram);
}

TEST(HitLine, AddressFromRootPrefixAndUrlBase) {
  SearchContext context;
  context.urlBase = "HTTP://host/";
  // The prefix is the 8 characters up to and including the second backslash. They are cut off and
  // the rest is put after the base, with backslashes turned into slashes.
  context.rootPrefixLength = 8;
  EXPECT_EQ(LinkAddress(context, "C:\\site\\models\\Order.htm"), "HTTP://host/models/Order.htm");
  // The backslash in the base is turned as well, and the blank in the file name stays.
  context.urlBase = "\\docs/";
  context.rootPrefixLength = 6;
  EXPECT_EQ(LinkAddress(context, "/site/a b.htm"), "/docs/a b.htm");
}

TEST(HitLine, PicksTheTargetAndEscapesAttributes) {
  SearchContext context;
  context.urlBase = "/d'o\"cs/";
  context.rootPrefixLength = 6;
  context.diagramTarget = "dia\"gram";
  context.nonDiagramTarget = "main<>";
  // The diagram flag picks the first target and its absence the second. Quotes in the base and in
  // the target are escaped, so they cannot end the attribute early.
  EXPECT_EQ(FormatHitLine(context, "/site/My Page.htm", PageFacts{true, "T", std::nullopt}),
            "<LI><A HREF=\"/d&#39;o&quot;cs/My Page.htm\" TARGET=\"dia&quot;gram\">T</A>\n");
  EXPECT_EQ(FormatHitLine(context, "/site/x&y.htm", PageFacts{false, "<i>T</i>", std::nullopt}),
            "<LI><A HREF=\"/d&#39;o&quot;cs/x&amp;y.htm\" TARGET=\"main&lt;&gt;\"><i>T</i></A>\n");
  // A backslash and a character to escape in the same path.
  EXPECT_EQ(FormatHitLine(context, "/site/sub\\x>y.htm", PageFacts{false, std::nullopt, "D"}),
            "<LI><A HREF=\"/d&#39;o&quot;cs/sub/x&gt;y.htm\" TARGET=\"main&lt;&gt;\">"
            "x>y.htm</A><BR>D\n");
}

}  // namespace
}  // namespace sitefind
