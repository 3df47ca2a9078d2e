// The hit report: link text from title and description, target, address and line.
#include "sitefind/report.h"

#include <gtest/gtest.h>

#include <string>

#include "sitefind/fold.h"

namespace sitefind {
namespace {

std::string LinkTextOf(const std::string& page, const std::string& path = "/site/page.htm") {
  std::string folded;
  FoldInto(page, folded);
  return BuildLinkText(folded, page, path);
}

TEST(LinkText, UsesTheTitleOnlyWhenUsable) {
  struct Case {
    std::string page, linkText;
  };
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

TEST(LinkText, FileNameIsWhatFollowsTheLastSeparators) {
  EXPECT_EQ(LinkTextOf("x", "/site/sub/My Page.htm"), "My Page.htm</A>");
  EXPECT_EQ(LinkTextOf("x", "C:\\site\\models\\Order.htm"), "Order.htm</A>");
  EXPECT_EQ(LinkTextOf("x", "site/a\\b.htm"), "b.htm</A>");
  EXPECT_EQ(LinkTextOf("x", "top.htm"), "top.htm</A>");
}

TEST(DiagramMarker, FoundInAnyLetterCaseAnywhere) {
  std::string folded;
  FoldInto("<body>see content_is_a_Brennicor_diagram here</body>", folded);
  EXPECT_TRUE(IsDiagramPage(folded));
  FoldInto("<body>CONTENT_IS_A_BRENNICOR_DIAGRA</body>", folded);
  EXPECT_FALSE(IsDiagramPage(folded));
}

TEST(HitLine, AddressFromRootPrefixAndUrlBase) {
  SearchContext context;
  context.urlBase = "HTTP://host/";
  context.rootPrefixLength = 8;
  EXPECT_EQ(LinkAddress(context, "C:\\site\\models\\Order.htm"), "HTTP://host/models/Order.htm");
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
  EXPECT_EQ(FormatHitLine(context, "/site/My Page.htm", Hit{true, "T</A>"}),
            "<LI><A HREF=\"/d&#39;o&quot;cs/My Page.htm\" TARGET=\"dia&quot;gram\">T</A>\n");
  EXPECT_EQ(FormatHitLine(context, "/site/x&y.htm", Hit{false, "<i>T</i></A>"}),
            "<LI><A HREF=\"/d&#39;o&quot;cs/x&amp;y.htm\" TARGET=\"main&lt;&gt;\"><i>T</i></A>\n");
}

}  // namespace
}  // namespace sitefind
