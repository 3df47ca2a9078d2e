/*
 * Checks how an option file is split into lines, each with the kind of line end that closed it. A
 * table of cases fixes the expected results, and then the reader is compared with a plain second
 * implementation of the same rule on a full set of short texts. Both skip three bytes, stop at the
 * first NUL after them and leave out empty lines as well as a last line without an end.
 */
#include "pageserve/option_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pageserve {
namespace {

using namespace std::string_literals;

// A line as read, kept after the reader has moved on.
struct Line {
  std::string text;
  // Part of the comparison, so a line with the right text but the wrong kind of end still fails.
  LineEnd end = LineEnd::kPair;

  friend bool operator==(const Line&, const Line&) = default;
};

// Readable failure messages.
void PrintTo(const Line& line, std::ostream* out) {
  *out << testing::PrintToString(line.text) << (line.end == LineEnd::kPair ? " pair" : " LF");
}

Line Pair(std::string text) { return {std::move(text), LineEnd::kPair}; }
Line Lf(std::string text) { return {std::move(text), LineEnd::kLf}; }

std::vector<Line> ReadAll(std::string_view file) {
  std::vector<Line> lines;
  OptionLineReader reader(file);
  // The text is copied into a string of its own before the next call to Next.
  while (const std::optional<OptionLine> line = reader.Next()) {
    lines.push_back({std::string(line->text), line->end});
  }
  return lines;
}

// The rule byte by byte, as the format states it: a CR LF or LF CR pair ends a line, an LF
// alone ends one, a lone CR is dropped, every other byte belongs to the line.
std::vector<Line> ReadByteByByte(std::string_view file) {
  std::vector<Line> lines;
  // With three bytes or fewer nothing is left after the skipped ones, and the early return keeps
  // substr(3) within range.
  if (file.size() <= 3) return lines;
  std::string_view data = file.substr(3);
  // The cut comes after the skip, so a NUL among the first three bytes does not end the data.
  // Without a NUL, find gives npos and everything stays.
  data = data.substr(0, data.find('\0'));
  std::string line;
  auto endLine = [&](LineEnd end) {
    // Lines are stored only here, so text after the last line end is never listed. A line that
    // held only lone CRs counts as empty too.
    if (!line.empty()) lines.push_back({line, end});
    line.clear();
  };
  for (std::size_t at = 0; at < data.size(); ++at) {
    const char byte = data[at];
    // NUL can stand for no next byte, since the data was cut at the first NUL and holds none.
    const char next = at + 1 < data.size() ? data[at + 1] : '\0';
    if ((byte == '\r' && next == '\n') || (byte == '\n' && next == '\r')) {
      endLine(LineEnd::kPair);
      // Steps over the second byte of the pair, so that it cannot begin another one: LF CR LF is a
      // pair followed by a lone LF.
      ++at;
    } else if (byte == '\n') {
      endLine(LineEnd::kLf);
    } else if (byte != '\r') {
      line += byte;
    }
  }
  return lines;
}

TEST(OptionLineReaderTest, SplitsTheDataAfterThreeSkippedBytes) {
  const std::string kMark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string file;
    std::vector<Line> lines;
  } cases[] = {
      {"CR LF lines", kMark + "JSMITH[extra]\r\nADMIN\r\n", {Pair("JSMITH[extra]"), Pair("ADMIN")}},
      {"LF CR pairs", kMark + "A\n\rB\n\r", {Pair("A"), Pair("B")}},
      {"LF lines", kMark + "A\nB\n", {Lf("A"), Lf("B")}},
      {"mixed styles line by line", kMark + "A\nB\r\nC\n", {Lf("A"), Pair("B"), Lf("C")}},
      {"a lone CR is dropped from the text", kMark + "A\rB\r\r\n", {Pair("AB")}},
      {"lone CRs in lines one after another", kMark + "A\rB\nC\r\rD\r\n", {Lf("AB"), Pair("CD")}},
      {"empty lines yield nothing in either style", kMark + "\r\n\n\r\nA\n\n\r\n", {Lf("A")}},
      {"a blank line is a line", kMark + "  \r\n", {Pair("  ")}},
      {"a last line without a line end is not listed", kMark + "A\r\nB\rC", {Pair("A")}},
      {"a NUL between LF and CR leaves an LF", kMark + "A\n\0\r"s, {Lf("A")}},
      {"no mark: the first three bytes are lost", "ABCDE\r\n", {Pair("DE")}},
      {"data ends at the first NUL", kMark + "A\r\nB\0\r\nC\r\n"s, {Pair("A")}},
      {"a NUL among the skipped bytes does not end the data", "\0\0\0A\r\n"s, {Pair("A")}},
      {"shorter than four bytes", "AB\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.file), c.lines) << c.what;
}

TEST(OptionLineReaderTest, AgreesWithTheByteByByteRuleOnEveryShortMixOfLineEnds) {
  // Every text of up to eight bytes over 'A', CR and LF, after the skipped bytes.
  constexpr char kBytes[] = {'A', '\r', '\n'};
  std::vector<std::string> texts = {""};
  // Each round extends only the texts of the round before, which lie between from and until. With
  // the empty text this gives 1 + 3 + 9 and so on up to 3^8, 9841 texts in all.
  for (std::size_t length = 1, from = 0; length <= 8; ++length) {
    const std::size_t until = texts.size();
    for (std::size_t i = from; i < until; ++i) {
      for (const char byte : kBytes) texts.push_back(texts[i] + byte);
    }
    from = until;
  }
  for (const std::string& text : texts) {
    // Any three bytes would do as the prefix, since they are skipped unread.
    const std::string file = "BOM" + text;
    ASSERT_EQ(ReadAll(file), ReadByteByByte(file)) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace pageserve
