/*
 * Checks how a page is split into runs of plain bytes and expand directives, and how a list's key
 * is made from its file name. Hand-written cases fix the expected pieces for each rule; then
 * random pages are split both by ScanTemplate and by a slower reference in this file, and the two
 * results must be equal. The pieces are views, so the text they point into has to outlive them.
 */
#include "pageserve/template_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pageserve {

// Readable failure messages.
void PrintTo(const TemplatePiece& piece, std::ostream* out) {
  *out << (piece.kind == TemplatePiece::Kind::kPageBytes ? "bytes" : "directive") << '['
       << testing::PrintToString(std::string(piece.bytes)) << (piece.grouped ? " grouped]" : "]");
}

namespace {

using namespace std::string_literals;

// These three helpers copy no text: they are given literals, the constants below or parts of the
// scanned page, which outlive the pieces.
TemplatePiece Bytes(std::string_view bytes) { return {TemplatePiece::Kind::kPageBytes, bytes}; }
TemplatePiece Lone(std::string_view name) { return {TemplatePiece::Kind::kDirective, name, false}; }
TemplatePiece Grouped(std::string_view name) {
  return {TemplatePiece::Kind::kDirective, name, true};
}

struct ScanCase {
  const char* what;
  std::string page;
  std::vector<TemplatePiece> pieces;
};

// Shows a case by its description, so that a failure does not dump the whole page and its pieces.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.what; }

class ScanTemplateTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTemplateTest, SplitsPageIntoBytesAndDirectives) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(ScanTemplate(c.page), c.pieces) << c.what;
}

// The two names stand on either side of the limit: exactly kMaxDirectiveName characters is still a
// name, one more is not.
const std::string kLongName(kMaxDirectiveName, 'n');
const std::string kTooLongName(kMaxDirectiveName + 1, 'n');
const std::string kTooLongPage = "<$$EXPANDFILE:" + kTooLongName + "$$>";
const std::string kMaxPage = "<$$EXPANDFILE:" + kLongName + "$$>";
// The first opening finds the closing of the second, so its name would be 1010 + 14 + 5 = 1029
// characters, the 14 being the second opening and the 5 B.opt. That is refused as too long, yet
// B.opt must still be found.
const std::string kHiddenOpening = "<$$EXPANDFILE:" + std::string(1010, 'x');
const std::string kHiddenPage = kHiddenOpening + "<$$EXPANDFILE:B.opt$$>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTemplateTest,
    testing::Values(
        ScanCase{"bytes exactly as stored: mark, CR LF, LF, blanks",
                 "\xEF\xBB\xBF<html>\r\n<p> a\n\r\n",
                 {Bytes("\xEF\xBB\xBF<html>\r\n<p> a\n\r\n")}},
        ScanCase{"the first NUL ends the page", "ab\0<$$EXPANDFILE:A.opt$$>"s, {Bytes("ab")}},
        ScanCase{"empty page", "", {}},
        ScanCase{"a lone directive on a CR LF line keeps its line end as bytes",
                 "<select>\r\n<$$EXPANDFILE:Colors.opt$$>\r\n</select>",
                 {Bytes("<select>\r\n"), Lone("Colors.opt"), Bytes("\r\n</select>")}},
        ScanCase{
            "within a line", "a<$$EXPANDFILE:A.opt$$>b", {Bytes("a"), Lone("A.opt"), Bytes("b")}},
        ScanCase{"three on consecutive CR LF lines are grouped, a later one is lone again",
                 "<$$EXPANDFILE:A.opt$$>\r\n<$$EXPANDFILE:B.opt$$>\r\n<$$EXPANDFILE:C.opt$$>\r\n"
                 "\r\n<$$EXPANDFILE:D.opt$$>",
                 {Grouped("A.opt"), Bytes("\r\n"), Grouped("B.opt"), Bytes("\r\n"),
                  Grouped("C.opt"), Bytes("\r\n\r\n"), Lone("D.opt")}},
        ScanCase{"separated by an empty line, none is grouped",
                 "<$$EXPANDFILE:A.opt$$>\r\n\r\n<$$EXPANDFILE:B.opt$$>\r\n",
                 {Lone("A.opt"), Bytes("\r\n\r\n"), Lone("B.opt"), Bytes("\r\n")}},
        ScanCase{"LF-only lines are not taken as a run",
                 "<$$EXPANDFILE:A.opt$$>\n<$$EXPANDFILE:B.opt$$>\n",
                 {Lone("A.opt"), Bytes("\n"), Lone("B.opt"), Bytes("\n")}},
        ScanCase{"any two bytes between directives make a run",
                 "<$$EXPANDFILE:A.opt$$>xy<$$EXPANDFILE:B.opt$$>",
                 {Grouped("A.opt"), Bytes("xy"), Grouped("B.opt")}},
        ScanCase{"empty name", "<$$EXPANDFILE:$$>", {Lone("")}},
        ScanCase{"blanks and a backslash belong to the name",
                 "<$$EXPANDFILE: sub\\C.opt $$>",
                 {Lone(" sub\\C.opt ")}},
        ScanCase{"other text after <$$ is copied",
                 "<$$INCLUDE:x$$><$$expandfile:y$$>",
                 {Bytes("<$$INCLUDE:x$$><$$expandfile:y$$>")}},
        ScanCase{"an opening without closing loses only its '<'",
                 "a<$$EXPANDFILE:x\r\n",
                 {Bytes("a"), Bytes("$$EXPANDFILE:x\r\n")}},
        ScanCase{"a closing on a later line closes the directive",
                 "<$$EXPANDFILE:a\r\nb$$>c",
                 {Lone("a\r\nb"), Bytes("c")}},
        ScanCase{"a name of the longest length is a name", kMaxPage, {Lone(kLongName)}},
        ScanCase{"a longer name: the opening is copied and scanning goes on",
                 kTooLongPage,
                 {Bytes(kTooLongPage)}},
        ScanCase{"an opening found after a too-long one's opening is a directive",
                 kHiddenPage,
                 {Bytes(kHiddenOpening), Lone("B.opt")}}));

// The scan as first written, searching afresh for a closing after every opening (quadratic on
// a page of openings without closings). The scanner must split every page as it does.
std::vector<TemplatePiece> RescanningReference(std::string_view page) {
  constexpr std::string_view kOpening = "<$$EXPANDFILE:";
  // Without a NUL, find gives npos and substr keeps the whole page.
  page = page.substr(0, page.find('\0'));
  std::vector<TemplatePiece> pieces;
  std::size_t runStart = 0;
  // Emits the bytes not yet given out, from runStart to end, and never an empty piece, so adjacent
  // directives have nothing between them and an empty page gives no pieces.
  const auto copyUpTo = [&](std::size_t end) {
    if (end > runStart) pieces.push_back(Bytes(page.substr(runStart, end - runStart)));
    runStart = end;
  };
  bool groupOpen = false;
  std::size_t at = 0;
  while ((at = page.find(kOpening, at)) != std::string_view::npos) {
    const std::size_t nameStart = at + kOpening.size();
    const std::size_t closing = page.find("$$>", nameStart);
    if (closing == std::string_view::npos) {
      copyUpTo(at);
      // Skipping the '<' has to follow copyUpTo, which sets runStart to the opening. For
      // "a<$$EXPANDFILE:x" the opening is at 1: "a" is emitted and the next run starts at 2, with
      // "$$EXPANDFILE:x".
      runStart = ++at;
      continue;
    }
    if (closing - nameStart > kMaxDirectiveName) {
      // runStart stays, so the opening remains in the pending run of bytes, and the search goes on
      // inside the refused name. groupOpen stays too: a directive found further on can still be
      // grouped with the one before.
      at = nameStart;
      continue;
    }
    const std::size_t after = closing + 3;
    // The size is tested first because substr throws when its start lies past the end. Any two
    // bytes may stand between the directives; only their number counts.
    const bool followed = page.size() - after >= 2 && page.substr(after + 2).starts_with(kOpening);
    // The last directive of a run has no follower but is still grouped. With A, B and C two bytes
    // apart, A and B are followed and set groupOpen, C finds it set, and only then is it cleared,
    // so a later D is lone.
    groupOpen = groupOpen || followed;
    copyUpTo(at);
    pieces.push_back(
        {TemplatePiece::Kind::kDirective, page.substr(nameStart, closing - nameStart), groupOpen});
    if (!followed) groupOpen = false;
    runStart = at = after;
  }
  copyUpTo(page.size());
  return pieces;
}

// Pages made of openings, closings, line ends, bytes and names too long to count, in every
// order: openings sharing one closing, openings without any, long names hiding openings.
TEST(ScanTemplateTest, SplitsOddPagesAsTheRescanningScanDoes) {
  // Two of the long names in a row make 1200 characters, more than the 1029 already refused above.
  // The NUL needs its length given, as a plain "\0" would make an empty string.
  const std::string parts[] = {
      "<$$EXPANDFILE:",    "$$>", "\r\n", "x", "<", "$$", "A.opt", std::string(600, 'n'),
      std::string("\0", 1)};
  // With a fixed seed this generator gives the same numbers on every run, so a failing page comes
  // up again.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string page;
    // 0 to 11 parts, so empty pages occur as well.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) page += parts[random() % std::size(parts)];
    ASSERT_EQ(ScanTemplate(page), RescanningReference(page)) << testing::PrintToString(page);
  }
}

// The key is the name without its last four characters, whatever they are: "Colors.opt" gives
// "Colors" and "x.op" gives "". Shorter names stay whole, and the user list is recognised only in
// this exact upper-case spelling.
TEST(ListKeyOfTest, DropsTheExtensionExceptForTheUserList) {
  const std::pair<std::string, std::string> cases[] = {
      {"BNUSERID.OPT", "BNUSERID.OPT"},
      {"bnuserid.opt", "bnuserid"},
      {"Colors.opt", "Colors"},
      {"sub\\Colors.opt", "sub\\Colors"},
      {"abc", "abc"},
      {"", ""},
      {"x.op", ""},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(ListKeyOf(name), key) << name;
}

}  // namespace
}  // namespace pageserve
