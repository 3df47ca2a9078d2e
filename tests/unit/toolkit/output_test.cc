/*
 * Checks the exact bytes that formatting, the write functions and the page frames produce. A
 * FakeProcess stands in for the program's console, records the bytes and counts the writes; it has
 * to exist before anything is written, since the write functions name no target. Text passes
 * through a step that turns LF into CR LF and leaves out zero bytes, while raw bytes leave
 * unchanged. GatheredOutput collects both kinds in order and sends them when it ends, is flushed
 * or has a large piece to write.
 */
#include "toolkit/output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_process.h"
#include "toolkit/format.h"
#include "toolkit/page.h"

namespace toolkit {
namespace {

using cgitest::FakeProcess;

// Placeholders other than %s, %d and %% are copied and use up no argument: in the row with %x and
// %5d the one text still reaches the %s. A placeholder without an argument gives nothing.
TEST(Format, FillsTextsAndNumbersInOrder) {
  EXPECT_EQ(Format(u"Errorcode %d: %s", 13, u"denied"), u"Errorcode 13: denied");
  // The smallest 64-bit number is written as a subtraction because its digits alone do not fit the
  // signed type. It has no positive counterpart either, so a formatter that simply negates it
  // would overflow.
  EXPECT_EQ(Format(u"%d %d %d", 0, -42, std::int64_t{-9223372036854775807 - 1}),
            u"0 -42 -9223372036854775808");
  EXPECT_EQ(Format(u"100%% sure"), u"100% sure");
  EXPECT_EQ(Format(u"%x %5d %s", u"kept"), u"%x %5d kept");  // others copied as they stand
  EXPECT_EQ(Format(u"a%sb%sc", u"1"), u"a1bc");              // too few arguments
  EXPECT_EQ(Format(u"trailing %"), u"trailing %");
  EXPECT_EQ(Format(u"%s", u"%d"), u"%d");  // a filled-in text is not formatted again
  EXPECT_EQ(Format("<TITLE>%s</TITLE> %d", "caf\xE9", 7u), "<TITLE>caf\xE9</TITLE> 7");
  // The appending form keeps what the text held before.
  std::string out = "kept ";
  // The format is a template argument here, so it is fixed when the program is compiled.
  AppendFormat<"%s=%d%%">(out, "n", std::int64_t{-9223372036854775807 - 1});
  EXPECT_EQ(out, "kept n=-9223372036854775808%");
  std::u16string wide;
  AppendFormat<u"a%sb%sc %x">(wide, u"1");  // too few arguments; others copied as they stand
  EXPECT_EQ(wide, u"a1bc %x");
}

TEST(Format, TextsOfEveryShortLengthAreCopiedWhole) {
  // Short texts are copied in fixed-size moves that overlap; each length takes its own way.
  std::string text;
  std::u16string wide;
  // The texts grow at the end of the loop, so each turn tests exactly length characters, from none
  // to 40. The bar behind them shows that the end was set right.
  for (int length = 0; length <= 40; ++length) {
    std::string out;
    AppendFormat<"%s|">(out, text);
    EXPECT_EQ(out, text + "|") << length;
    std::u16string wideOut;
    AppendFormat<u"%s|">(wideOut, wide);
    EXPECT_EQ(wideOut, wide + u"|") << length;
    text.push_back(static_cast<char>('a' + length % 26));
    // Starting at U+0100 makes both bytes of a unit matter, and no two positions hold the same
    // character, so a misplaced move shows.
    wide.push_back(static_cast<char16_t>(u'\u0100' + length));
  }
}

TEST(WriteText, EveryLineFeedLeavesAsCrLfInOneWrite) {
  FakeProcess process;
  WriteText("a\nb\n\nc\r\n");
  // The LF is replaced whatever stands before it, so a text that already has CR LF leaves with two
  // CRs.
  EXPECT_EQ(process.output(), "a\r\nb\r\n\r\nc\r\r\n");
  EXPECT_EQ(process.console().writeCount(), 1u);
  WriteRaw("x\ny");
  EXPECT_EQ(process.output(), "a\r\nb\r\n\r\nc\r\r\nx\ny");
}

TEST(GatheredOutput, TextAndRawBytesLeaveInOrderInOneWrite) {
  using namespace std::string_literals;
  FakeProcess process;
  {
    // The inner block ends the life of out, which sends what it gathered; the checks after it see
    // the result.
    GatheredOutput out;
    // The s suffix keeps the zero byte, which an ordinary literal would end at. Text leaves it
    // out, while Raw below keeps both its zero and its bare LF.
    out.Text("a\nb\0c\n"s);
    out.Raw("raw\n\0"s);
    out.PrintUtf8(u"%s\n", u"\u00E9");
    EXPECT_EQ(process.output(), "") << "nothing leaves before the step ends or waits";
  }
  EXPECT_EQ(process.output(), "a\r\nbc\r\nraw\n\0\xC3\xA9\r\n"s);
  EXPECT_EQ(process.console().writeCount(), 1u);
}

TEST(GatheredOutput, LargeOutputLeavesWithoutWaitingForTheStepsEnd) {
  FakeProcess process;
  GatheredOutput out;
  out.Text("before ");
  // A raw piece this large goes out at once, and the gathered text has to leave first or the order
  // would be lost.
  out.Raw(std::string(64 * 1024, 'r'));  // leaves as it stands, after what was gathered
  EXPECT_EQ(process.output(), "before " + std::string(64 * 1024, 'r'));
  out.Text(std::string(64 * 1024, 't'));  // a full chunk of text leaves at once
  // The seven bytes of the first text and two pieces of 65536 make 131079; the letters hold no LF,
  // so nothing grows on the way.
  EXPECT_EQ(process.output().size(), 7u + 2 * 64 * 1024);
  out.Text("after");
  // out is still alive, so the short last text needs the flush to become visible.
  out.Flush();
  EXPECT_TRUE(process.output().ends_with("tafter"));
}

TEST(WriteText, NoZeroByteLeavesOnlyThatCharacterIsLeftOut) {
  using namespace std::string_literals;
  FakeProcess process;
  // The seventh unit is the literal's own closing zero, so zeros are tried in the middle and at
  // the end, twice in a row.
  PrintUtf8(u"user=\"%s\";\n", std::u16string(u"Jo\0hn\0", 7));
  PrintBytes("<B>%s</B>", "\0a\0\0b"s);
  WriteRaw("raw\0"s);
  EXPECT_EQ(process.output(), "user=\"John\";\r\n<B>ab</B>raw\0"s);
}

TEST(PrintUtf8, WritesTheWholeTextAsUtf8) {
  FakeProcess process;
  PrintUtf8(u"%s", u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8");
  EXPECT_EQ(process.output(),
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88");
  // Seven characters of three bytes each; the next check starts reading at this position.
  EXPECT_EQ(process.output().size(), 21u);
  // The character is a surrogate pair in UTF-16 and has to become one sequence of four bytes, not
  // two of three.
  PrintUtf8(u"a\nb %s", u"\U0001F600");
  EXPECT_EQ(process.output().substr(21), "a\r\nb \xF0\x9F\x98\x80");
}

// The title goes in unescaped, as the <i> shows, so a caller with foreign text has to escape it
// first.
TEST(PageFrame, WideFrameBytes) {
  FakeProcess process;
  WriteHeaderLine();
  BeginHtmlPage(u"T<i>");
  EndHtmlPage();
  EXPECT_EQ(process.output(),
            "Content-type: text/html; charset=UTF-8\r\n\r\n"
            "<html>\r\n"
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=UTF-8\"><title>T<i></title></head><p>\r\n"
            "<body>\r\n"
            "</body>\r\n"
            "</html>\r\n");
}

// The narrow frame names no charset and passes the byte E9 on as it stands.
TEST(PageFrame, NarrowFrameBytes) {
  FakeProcess process;
  narrow::WriteContentType();
  narrow::BeginHtmlPage("caf\xE9");
  narrow::EndHtmlPage();
  EXPECT_EQ(process.output(),
            "Content-type: text/html\r\n\r\n"
            "<HTML>\r\n"
            "<HEAD><TITLE>caf\xE9</TITLE></HEAD><p>\r\n"
            "<BODY>\r\n"
            "</BODY>\r\n"
            "</HTML>\r\n");
}

constexpr std::string_view kPageStart =
    "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=UTF-8\"><title>";
constexpr std::string_view kPageEnd = "</body>\r\n</html>\r\n";

// Builds the expected page around a title and a body. It begins at the html tag: the error pages
// do not write the Content-type line themselves.
std::string Page(std::string_view title, std::string_view body) {
  return std::string(kPageStart) + std::string(title) + "</title></head><p>\r\n<body>\r\n" +
         std::string(body) + std::string(kPageEnd);
}

// An empty method counts as missing and gets a line of its own instead of a pair of empty quotes.
TEST(ErrorPages, UnknownMethodShowsTheMethodOrSaysItIsMissing) {
  {
    FakeProcess process;
    WriteUnknownMethodPage(u"PUT");
    EXPECT_EQ(process.output(), Page("Unknown REQUEST_METHOD",
                                     "Unknown REQUEST_METHOD: \"PUT\"\r\n<br>"
                                     "Expected \"POST\" or \"GET\"\r\n<br>"));
  }
  {
    FakeProcess process;
    WriteUnknownMethodPage(u"");
    EXPECT_EQ(process.output(), Page("Unknown REQUEST_METHOD",
                                     "REQUEST_METHOD variable not found\r\n<br>"
                                     "Expected \"POST\" or \"GET\"\r\n<br>"));
  }
}

// Without SERVER_NAME the page shows (null) in its place. Each case has its own process, so the
// output starts empty.
TEST(ErrorPages, NotCertifiedShowsTheServerNameOrNull) {
  {
    FakeProcess process({{"SERVER_NAME", "WEBHOST1"}});
    WriteNotCertifiedPage();
    EXPECT_EQ(process.output(),
              Page("Server not certified",
                   "The requesting server is not certified.\r\nServer name:WEBHOST1"));
  }
  {
    FakeProcess process;
    WriteNotCertifiedPage();
    EXPECT_EQ(process.output(),
              Page("Server not certified",
                   "The requesting server is not certified.\r\nServer name:(null)"));
  }
}

}  // namespace
}  // namespace toolkit
