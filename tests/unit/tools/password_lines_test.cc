// The password file as lines: what counts as one, and changes that keep every other line.
#include "tools/bnpasswd/password_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "formpost/password_file.h"
#include "formpost/utf16le.h"

namespace bnpasswd {
namespace {

// Encodes text as the bytes of a password file. The mark has to be put in first because
// AppendUtf16Le adds to the end of what is there.
std::string Bytes(std::u16string_view text, bool mark = true) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  formpost::AppendUtf16Le(bytes, text);
  return bytes;
}

// For texts that should parse. A failed expectation does not stop the test, so the empty fallback
// keeps the caller from dereferencing a missing value.
PasswordLines Parse(std::u16string_view text) {
  const std::optional<PasswordLines> file = ParsePasswordLines(Bytes(text));
  EXPECT_TRUE(file.has_value());
  return file.value_or(PasswordLines{});
}

TEST(PasswordLines, TellsPasswordFilesFromOtherContent) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  // The texts with U+0000 are given explicit lengths, 13 and 7 units, as the literal would
  // otherwise end at the first zero. The UTF-8 sample has 14 bytes, so it is not refused for an
  // odd count; read as UTF-16LE, none of its units is a tab.
  const Case cases[] = {
      {"nothing", "", true},
      {"only the mark", "\xFF\xFE", true},
      {"no mark, LF", Bytes(u"bob\t1\nann\t2\n", false), true},
      {"CR LF, blank line, last line unended", Bytes(u"bob\t1\r\n\r\nann\t2"), true},
      {"a pair of surrogates in an id", Bytes(u"\U0001F600\t1\n"), true},
      {"odd byte count", Bytes(u"bob\t1\n") + "x", false},
      {"U+0000 inside", Bytes(std::u16string(u"bob\t1\n\0ann\t2\n", 13)), false},
      {"U+0000 at the end", Bytes(std::u16string(u"bob\t1\n\0", 7)), false},
      {"a lone surrogate", Bytes(u"bob\t\xD800\n"), false},
      {"a line without a tab", Bytes(u"bob\t1\njust text\n"), false},
      {"UTF-8 text", "bob\t12\nann\t34\n", false},
      {"big-endian UTF-16", std::string("\xFE\xFF\0b\0o\0b\0\t\0001\0\n", 14), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePasswordLines(c.bytes).has_value(), c.accepted) << c.what;
  }
}

TEST(PasswordLines, WritesBackEveryLineAsItWas) {
  // Mixed line ends, a blank line, a stored text with a CR inside and an unended last line.
  const std::u16string text = u"bob\t1\r\n\nann\tx\ry\nl\u00E9a\tfDbjykkqSNsxvLCTZbT";
  EXPECT_EQ(FileBytes(Parse(text)), Bytes(text));
  // A file without the mark gets one; its lines stay.
  EXPECT_EQ(FileBytes(*ParsePasswordLines(Bytes(u"bob\t1\n", false))), Bytes(u"bob\t1\n"));
}

// The new text takes the place of bob's first line and keeps that line's CR LF, while his second
// line goes. The id is compared whole, so bobby stays. True means that the user was already in the
// file.
TEST(PasswordLines, SetUserReplacesTheFirstLineAndDropsTheUsersOthers) {
  PasswordLines file = Parse(u"bob\told1\r\nbobby\tb\nann\ta\r\nbob\told2\r\n");
  EXPECT_TRUE(SetUser(file, u"bob", u"new"));
  EXPECT_EQ(FileBytes(file), Bytes(u"bob\tnew\r\nbobby\tb\nann\ta\r\n"));
}

// A new line ends in LF where the file's line ends are LF. With no line end to follow, as in an
// empty file or a single unended line, CR LF is used. False means that the user was added, not
// replaced.
TEST(PasswordLines, SetUserAddsInTheFilesLineEndStyle) {
  struct Case {
    std::u16string before, after;
  };
  const Case cases[] = {
      {u"", u"new\tpw\r\n"},
      {u"ann\ta\n", u"ann\ta\nnew\tpw\n"},
      {u"ann\ta\r\n", u"ann\ta\r\nnew\tpw\r\n"},
      {u"ann\ta\nbob\tb", u"ann\ta\nbob\tb\nnew\tpw\n"},  // the unended last line is ended
      {u"ann\ta", u"ann\ta\r\nnew\tpw\r\n"},
  };
  for (const Case& c : cases) {
    PasswordLines file = Parse(c.before);
    EXPECT_FALSE(SetUser(file, u"new", u"pw"));
    EXPECT_EQ(FileBytes(file), Bytes(c.after)) << std::string(c.before.begin(), c.before.end());
  }
}

// Neither "bo", a prefix of the id, nor the line with an empty id may go. The second call finds
// nothing left to remove and returns false.
TEST(PasswordLines, RemoveUserTakesEveryLineOfTheUserOnly) {
  PasswordLines file = Parse(u"bob\t1\nbo\t2\nbob\t3\n\tempty\n");
  EXPECT_TRUE(RemoveUser(file, u"bob"));
  EXPECT_EQ(FileBytes(file), Bytes(u"bo\t2\n\tempty\n"));
  EXPECT_FALSE(RemoveUser(file, u"bob"));
}

// A repeated id keeps its first place, so bob comes before ann. The blank line yields no id, while
// x counts even though its stored text is empty.
TEST(PasswordLines, UserIdsInOrderEachOnce) {
  EXPECT_EQ(UserIds(Parse(u"bob\t1\n\nann\t2\r\nbob\t3\nx\t")),
            (std::vector<std::u16string>{u"bob", u"ann", u"x"}));
}

// Checks the written bytes with formpost's own lookup, so that the two readings of the format
// cannot drift apart unnoticed. The id outside ASCII covers the encoding as well.
TEST(PasswordLines, FormpostReadsTheLinesThatAreWritten) {
  PasswordLines file = Parse(u"ann\ta\n");
  SetUser(file, u"b\u00F6b", u"stored");
  const std::string bytes = FileBytes(file);
  EXPECT_EQ(formpost::StoredTextsOf(bytes, u"b\u00F6b"), std::vector<std::u16string>{u"stored"});
  EXPECT_EQ(formpost::StoredTextsOf(bytes, u"ann"), std::vector<std::u16string>{u"a"});
}

// A lone line end already counts as content, so a file without users is not necessarily an empty
// one.
TEST(PasswordLines, EmptyMeansNoBytesOrOnlyTheMark) {
  EXPECT_TRUE(IsEmptyFile(""));
  EXPECT_TRUE(IsEmptyFile("\xFF\xFE"));
  EXPECT_FALSE(IsEmptyFile(Bytes(u"\n")));
}

}  // namespace
}  // namespace bnpasswd
