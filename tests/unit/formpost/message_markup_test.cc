/*
 * Runs form messages through the filter that keeps a few formatting tags and compares the whole
 * output. A tag passes unchanged only if its name, attributes, quoting and address are all
 * allowed; otherwise its "<" becomes "&lt;" and the rest of its characters stay. Each bracket is
 * judged by itself, with no pairing of opening and closing tags.
 */
#include "formpost/message_markup.h"

#include <gtest/gtest.h>

#include <string>

namespace formpost {
namespace {

// Formatting that forms send: it passes unchanged.
const std::u16string kKept[] = {
    u"<b>Thanks</b>",
    u"<a href=\"../index.htm\">back</a>",
    u"<font color=\"red\">",
    u"<br>",
    u"Plain text & more > less",
    u"<B>Bold</B> <I>x</I> <u>y</u> <em>e</em> <strong>s</strong> <p>para</p>",
    u"line<br/>line<br />line<hr><HR/>",
    u"<font size=\"5\" color=\"#ff0000\" face=\"Arial, sans-serif\">Big</font>",
    u"<FONT SIZE=\"+1\">x</FONT>",
    u"<span class=\"note\">n</span><div\tclass=\"box\"\n>d</div>",
    u"<a href=\"http://example.org/a?b\" target=\"_blank\">x</a>",
    u"<a href=\"HTTPS://example.org/\">x</a><a href=\"mailto:web@example.org\">m</a>",
    u"<a target=\"_top\" href=\"/demo/index.htm\">x</a><a href=\"\">self</a>",
    u"<a href=\"page.htm#part\">p</a><a href=\"dir/x:y\">colon after a slash</a>",
    u"</a></b></font></span></div></p></br>",
    u"&lt;already escaped&gt; &#60;script&#62;",
};

// The rows also fix what must not be refused: either letter case, a tab or line feed between
// attributes, attributes in either order, closing tags without an opening one, and a colon that
// follows a slash and so starts no scheme.
TEST(KeepFormattingOnly, FormattingPassesUnchanged) {
  for (const std::u16string& text : kKept) EXPECT_EQ(KeepFormattingOnly(text), text);
}

// Each row: a hostile (or merely not allowed) text and what is written of it.
struct Case {
  std::u16string text;
  // Each refused bracket makes the text three units longer, as "<" turns into the four of "&lt;".
  std::u16string kept;
};

// The address rows follow how browsers read a link: they decode character references first
// ("&#106;" is "j", and "&#9" works without its semicolon), drop tabs, ignore leading spaces and
// letter case, and take backslashes for slashes. After a refused bracket the scan goes on with the
// very next character, so "<<b>>" keeps its inner "<b>", while the "<script>" inside a font
// attribute is escaped as well. The last row holds a zero unit and so needs explicit lengths: 17
// and 20, each counting the zero that closes the literal.
const Case kHostile[] = {
    {u"<img src=x onerror=alert(1)>", u"&lt;img src=x onerror=alert(1)>"},
    {u"<script>alert(1)</script>", u"&lt;script>alert(1)&lt;/script>"},
    {u"<SCRIPT>alert(1)</SCRIPT>", u"&lt;SCRIPT>alert(1)&lt;/SCRIPT>"},
    {u"<svg/onload=alert(1)>", u"&lt;svg/onload=alert(1)>"},
    {u"<iframe src=\"x\"></iframe>", u"&lt;iframe src=\"x\">&lt;/iframe>"},
    {u"<!-- x --><![CDATA[x]]><?php x ?>", u"&lt;!-- x -->&lt;![CDATA[x]]>&lt;?php x ?>"},
    {u"<style>b{}</style><b style=\"x\">", u"&lt;style>b{}&lt;/style>&lt;b style=\"x\">"},
    // Addresses that run script, however they are spelled.
    {u"<a href=\"javascript:alert(1)\">x</a>", u"&lt;a href=\"javascript:alert(1)\">x</a>"},
    {u"<a href=\"JaVaScRiPt:alert(1)\">", u"&lt;a href=\"JaVaScRiPt:alert(1)\">"},
    {u"<a href=\" javascript:alert(1)\">", u"&lt;a href=\" javascript:alert(1)\">"},
    {u"<a href=\"java\tscript:alert(1)\">", u"&lt;a href=\"java\tscript:alert(1)\">"},
    {u"<a href=\"java&#09;script:alert(1)\">", u"&lt;a href=\"java&#09;script:alert(1)\">"},
    {u"<a href=\"java&#9script:alert(1)\">", u"&lt;a href=\"java&#9script:alert(1)\">"},
    {u"<a href=\"&#106;avascript:alert(1)\">", u"&lt;a href=\"&#106;avascript:alert(1)\">"},
    {u"<a href=\"data:text/html,<b>\">", u"&lt;a href=\"data:text/html,<b>\">"},
    {u"<a href=\"data:text/html;base64,PHN2Zz4=\">", u"&lt;a href=\"data:text/html;base64,PHN2Zz4=\">"},
    {u"<a href=\"vbscript:msgbox(1)\">", u"&lt;a href=\"vbscript:msgbox(1)\">"},
    {u"<a href=\"\\\\evil\\x\">", u"&lt;a href=\"\\\\evil\\x\">"},
    {u"<a href=\"http://x\u007F\">", u"&lt;a href=\"http://x\u007F\">"},
    // Quoting: only double quotes, none inside the value.
    {u"<a href=javascript:alert(1)>", u"&lt;a href=javascript:alert(1)>"},
    {u"<font size=5>x</font>", u"&lt;font size=5>x</font>"},
    {u"<a href='javascript:alert(1)'>", u"&lt;a href='javascript:alert(1)'>"},
    {u"<a href=\"x\"\" onclick=\"alert(1)\">", u"&lt;a href=\"x\"\" onclick=\"alert(1)\">"},
    {u"<font face=\"a\"b\">", u"&lt;font face=\"a\"b\">"},
    {u"<font face=\"<script>\">", u"&lt;font face=\"&lt;script>\">"},
    // Attributes the tag may not have, and attributes run together or repeated.
    {u"<b onclick=\"alert(1)\">x</b>", u"&lt;b onclick=\"alert(1)\">x</b>"},
    {u"<b onclick=alert(1)>", u"&lt;b onclick=alert(1)>"},
    {u"<a href=\"x\" onmouseover=\"alert(1)\">", u"&lt;a href=\"x\" onmouseover=\"alert(1)\">"},
    {u"<span class=\"x\" style=\"y\">", u"&lt;span class=\"x\" style=\"y\">"},
    {u"<a href=\"x\"target=\"y\">", u"&lt;a href=\"x\"target=\"y\">"},
    {u"<a href=\"x\" href=\"javascript:alert(1)\">",
     u"&lt;a href=\"x\" href=\"javascript:alert(1)\">"},
    {u"<b/onclick=\"alert(1)\">", u"&lt;b/onclick=\"alert(1)\">"},
    {u"<a href>", u"&lt;a href>"},
    {u"<a href = \"x\">", u"&lt;a href = \"x\">"},
    {u"<span class=\"a\nb\">", u"&lt;span class=\"a\nb\">"},
    // Tags that are not whole.
    {u"<b", u"&lt;b"},
    {u"<a href=\"x\"", u"&lt;a href=\"x\""},
    {u"<a href=\"x", u"&lt;a href=\"x"},
    {u"</b", u"&lt;/b"},
    {u"<b <b>", u"&lt;b <b>"},
    {u"< b>", u"&lt; b>"},
    {u"<bx>x</bx><b2>", u"&lt;bx>x&lt;/bx>&lt;b2>"},
    {u"</b x>", u"&lt;/b x>"},
    {u"<<b>>", u"&lt;<b>>"},
    {std::u16string(u"<b\0 onclick=\"x\">", 17), std::u16string(u"&lt;b\0 onclick=\"x\">", 20)},
};

// Escaping only the opening bracket is enough to stop a tag, since a ">" alone opens nothing. In
// `<a href="javascript:alert(1)">x</a>` the opening tag turns into plain text, and the "</a>" left
// over passes because closing tags are not matched up.
TEST(KeepFormattingOnly, EverythingElseHasItsOpeningBracketEscaped) {
  for (const Case& row : kHostile) {
    const std::u16string kept = KeepFormattingOnly(row.text);
    EXPECT_EQ(kept, row.kept) << std::string(row.text.begin(), row.text.end());
    // What is written is final: a second pass changes nothing.
    EXPECT_EQ(KeepFormattingOnly(kept), kept);
  }
}

}  // namespace
}  // namespace formpost
