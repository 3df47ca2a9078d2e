// How posted forms are shown: readable lines, JSON strings, times.
#include "tools/bnforms/form_output.h"

#include <gtest/gtest.h>

namespace bnforms {
namespace {

TEST(FormOutput, JsonStringsKeepEveryCodeUnit) {
  struct Case {
    std::u16string text;
    std::string json;
  };
  const Case cases[] = {
      {u"", "\"\""},
      {u"a\"b\\c/", "\"a\\\"b\\\\c/\""},
      {u"\n\r\t\x01\x1F\x7F", "\"\\n\\r\\t\\u0001\\u001F\x7F\""},
      {u"\u00E9\U0001F600", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
      {u"x\xD800y\xDC00", "\"x\\uD800y\\uDC00\""},  // lone surrogates as escapes
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

TEST(FormOutput, JsonLineHoldsTheFileAndItsFieldsInOrder) {
  EXPECT_EQ(JsonLine(u"BNC1.tmp", {{u"a", u"1"}, {u"b", u"x\"y"}}),
            "{\"file\":\"BNC1.tmp\",\"fields\":[{\"name\":\"a\",\"value\":\"1\"},"
            "{\"name\":\"b\",\"value\":\"x\\\"y\"}]}\n");
  EXPECT_EQ(JsonLine(u"BNC2.tmp", {}), "{\"file\":\"BNC2.tmp\",\"fields\":[]}\n");
}

TEST(FormOutput, ReadableLinesShowControlCharactersAsEscapes) {
  // A value could otherwise break its line or send escape sequences to the terminal.
  EXPECT_EQ(
      ReadableFields({{u"note", u"l1\r\nl2\t\x1B[31m\u0085"}, {u"path", u"C:\\x \"q\" \u00E9"}}),
      "note = l1\\r\\nl2\\t\\u001B[31m\\u0085\npath = C:\\x \"q\" \xC3\xA9\n");
}

TEST(FormOutput, TimesInUtc) {
  EXPECT_EQ(UtcTime(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(UtcTime(951782400'999'999'999), "2000-02-29T00:00:00Z");
  EXPECT_EQ(UtcTime(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(ListingLine({u"BNC1F.tmp", 1'700'000'000'000'000'000}),
            "BNC1F.tmp  2023-11-14T22:13:20Z\n");
}

}  // namespace
}  // namespace bnforms
