#include "pageserve/option_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pageserve {

// Readable failure messages.
void PrintTo(const OptionLine& line, std::ostream* out) {
  *out << testing::PrintToString(line.text) << (line.end == LineEnd::kPair ? " pair" : " LF");
}

namespace {

using namespace std::string_literals;

OptionLine Pair(std::string text) { return {std::move(text), LineEnd::kPair}; }
OptionLine Lf(std::string text) { return {std::move(text), LineEnd::kLf}; }

TEST(ReadOptionLinesTest, SplitsTheDataAfterThreeSkippedBytes) {
  const std::string kMark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string file;
    std::vector<OptionLine> lines;
  } cases[] = {
      {"CR LF lines", kMark + "JSMITH[extra]\r\nADMIN\r\n", {Pair("JSMITH[extra]"), Pair("ADMIN")}},
      {"LF CR pairs", kMark + "A\n\rB\n\r", {Pair("A"), Pair("B")}},
      {"LF lines", kMark + "A\nB\n", {Lf("A"), Lf("B")}},
      {"mixed styles line by line", kMark + "A\nB\r\nC\n", {Lf("A"), Pair("B"), Lf("C")}},
      {"a lone CR is dropped from the text", kMark + "A\rB\r\r\n", {Pair("AB")}},
      {"empty lines yield nothing in either style", kMark + "\r\n\n\r\nA\n\n\r\n", {Lf("A")}},
      {"a blank line is a line", kMark + "  \r\n", {Pair("  ")}},
      {"a last line without a line end is not listed", kMark + "A\r\nB", {Pair("A")}},
      {"a NUL between LF and CR leaves an LF", kMark + "A\n\0\r"s, {Lf("A")}},
      {"no mark: the first three bytes are lost", "ABCDE\r\n", {Pair("DE")}},
      {"data ends at the first NUL", kMark + "A\r\nB\0\r\nC\r\n"s, {Pair("A")}},
      {"a NUL among the skipped bytes does not end the data", "\0\0\0A\r\n"s, {Pair("A")}},
      {"shorter than four bytes", "AB\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadOptionLines(c.file), c.lines) << c.what;
}

}  // namespace
}  // namespace pageserve
