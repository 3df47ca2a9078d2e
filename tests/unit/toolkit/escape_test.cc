#include "toolkit/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

// Each row: the text, its HtmlEscape and its ScriptEscape.
struct EscapeCase {
  std::u16string text;
  std::u16string html;
  std::u16string script;
};

const EscapeCase kEscapeCases[] = {
    {u"", u"", u""},
    {u"aZ09", u"aZ09", u"aZ09"},
    {u"a b", u"a&#x20;b", u"a\\x20b"},
    {u"<script>", u"&#x3C;script&#x3E;", u"\\x3Cscript\\x3E"},
    {u"O'Brien", u"O&#x27;Brien", u"O\\x27Brien"},
    {u"\"&\\", u"&#x22;&#x26;&#x5C;", u"\\x22\\x26\\x5C"},
    {u"_-.~", u"&#x5F;&#x2D;&#x2E;&#x7E;", u"\\x5F\\x2D\\x2E\\x7E"},
    // Controls: U+0009..U+000D are escaped, the others and U+007F dropped.
    {u"a\tb", u"a&#x09;b", u"a\\x09b"},
    {u"\n\v\f\r", u"&#x0A;&#x0B;&#x0C;&#x0D;", u"\\x0A\\x0B\\x0C\\x0D"},
    {u"\u0001\u0002\u0003\u0004\u0005\u0006\u0007\u0008", u"", u""},
    {std::u16string(u"a\u0000\u000E\u001F\u007Fb", 6), u"ab", u"ab"},
    // U+0080 to U+00FF in two digits, above in four.
    {u"\u0080\u00E6\u00FF", u"&#x80;&#xE6;&#xFF;", u"\\x80\\xE6\\xFF"},
    {u"\u0100\u20AC\uFFFF", u"&#x0100;&#x20AC;&#xFFFF;", u"\\u0100\\u20AC\\uFFFF"},
    // Each surrogate of a pair on its own, and a lone one alike.
    {u"\U0001F600", u"&#xD83D;&#xDE00;", u"\\uD83D\\uDE00"},
    {std::u16string(1, char16_t{0xDC00}), u"&#xDC00;", u"\\uDC00"},
};

TEST(Escape, HtmlAndScriptEscapeFollowTheClassTable) {
  for (const EscapeCase& row : kEscapeCases) {
    EXPECT_EQ(HtmlEscape(row.text), row.html);
    EXPECT_EQ(ScriptEscape(row.text), row.script);
  }
}

TEST(Escape, HtmlAttributeEscapeReplacesTheFiveMarkupCharacters) {
  EXPECT_EQ(HtmlAttributeEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  EXPECT_EQ(HtmlAttributeEscape("caf\xE9 +%20\n"), "caf\xE9 +%20\n");
  EXPECT_EQ(HtmlAttributeEscape(""), "");
  // The wide form alike; code units beyond ASCII (a lone surrogate too) stay as they are.
  EXPECT_EQ(HtmlAttributeEscape(u"<b>&amp;\u00E6\uFF1C"), u"&lt;b&gt;&amp;amp;\u00E6\uFF1C");
  EXPECT_EQ(HtmlAttributeEscape(std::u16string(1, char16_t{0xD800}) + u"'\""),
            std::u16string(1, char16_t{0xD800}) + u"&#39;&quot;");
}

}  // namespace
}  // namespace toolkit
