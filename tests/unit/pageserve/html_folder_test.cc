/*
 * Checks how the bytes of a small UTF-16LE file become a folder path. The first two bytes are
 * skipped without being looked at, the text runs to the first U+0000 or the end, and a separator
 * is added unless the text already ends in a slash or backslash. Nothing is trimmed, and an empty
 * text stays empty instead of becoming a lone separator.
 */
#include "pageserve/html_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace pageserve {
namespace {

// Writes the low byte of each unit first, so U+00E9 becomes E9 00.
std::string Utf16LeWithMark(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(HtmlFolderFromFileTest, TakesThePathAsReadAndEndsItInASeparator) {
  // The added separator depends on the platform, while a slash or backslash already in the file is
  // kept on every platform.
  const std::u16string sep(1, platform::kFolderSeparator);
  const struct {
    const char* what;
    std::string file;
    std::u16string folder;
  } cases[] = {
      {"separator added", Utf16LeWithMark(u"D:\\Site\\html"), u"D:\\Site\\html" + sep},
      {"backslash kept", Utf16LeWithMark(u"D:\\Site\\html\\"), u"D:\\Site\\html\\"},
      {"slash kept", Utf16LeWithMark(u"html/"), u"html/"},
      {"line end kept, separator after it", Utf16LeWithMark(u"html\r\n"), u"html\r\n" + sep},
      {"blanks kept", Utf16LeWithMark(u" html "), u" html " + sep},
      {"ends at U+0000", Utf16LeWithMark(std::u16string(u"ab\0cd", 5)), u"ab" + sep},
      {"non-ASCII", Utf16LeWithMark(u"s\u00E9te"), u"s\u00E9te" + sep},
      {"a last odd byte is ignored", Utf16LeWithMark(u"ab") + "c", u"ab" + sep},
      {"the mark is not examined", "xx" + Utf16LeWithMark(u"ab").substr(2), u"ab" + sep},
      {"nothing after the mark", Utf16LeWithMark(u""), u""},
      {"U+0000 right after the mark", Utf16LeWithMark(std::u16string(u"\0a", 2)), u""},
      {"three bytes", Utf16LeWithMark(u"") + "a", u""},
      {"empty file", "", u""},
  };
  for (const auto& c : cases) {
    // Both sides are turned into UTF-8 so that a failure prints readable text.
    EXPECT_EQ(platform::Utf16ToUtf8(HtmlFolderFromFile(c.file)), platform::Utf16ToUtf8(c.folder))
        << c.what;
  }
}

}  // namespace
}  // namespace pageserve
