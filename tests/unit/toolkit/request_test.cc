#include "toolkit/request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode.h"
#include "tests/support/fake_process.h"

namespace toolkit {
namespace {

using cgitest::FakeProcess;

// One row of the decoder table: what the browser sent, and the fields each form holds after
// decoding (the wide form's fields written as UTF-8; when absent they equal the 8-bit ones).
struct DecoderCase {
  std::string input;
  std::vector<std::string> narrow;
  std::optional<std::vector<std::string>> wide = std::nullopt;
};

const DecoderCase kDecoderCases[] = {
    {"a=1&b=2", {"a=1", "b=2"}},
    {"x", {"x"}},
    {"", {}},
    {"a=b+c%2Bd", {"a=b c+d"}},
    {"k=%26%3D", {"k=&="}},
    {"t=%C3%A6%E2%82%AC", {"t=\xC3\xA6\xE2\x82\xAC"}},
    {"%41%4a%4A", {"AJJ"}},
    // The repair rules of malformed escapes.
    {"a=%zz", {"a=z"}},
    {"a=%4", {"a="}},
    {"a=%4z", {"a=z"}},
    {"a=1%", {"a=1"}},
    {"100%sure", {"100ure"}},
    {"a=%%41", {"a=41"}},
    {"a=% 9", {"a=9"}},
    {"a=%G1", {"a=1"}},
    // A decoded zero byte ends the field's text.
    {"a=x%00y&b=2", {"a=x", "b=2"}},
    {"%00", {""}},
    // Empty segments stay.
    {"a=1&", {"a=1", ""}},
    {"&a=1", {"", "a=1"}},
    {"a=1&&b=2", {"a=1", "", "b=2"}},
    {"&&", {"", "", ""}},
    // 8-bit bytes pass unchanged in the 8-bit form; malformed UTF-8 becomes U+FFFD in the wide.
    {"s=caf%E9", {"s=caf\xE9"}, {{"s=caf\xEF\xBF\xBD"}}},
    {"s=caf%C3%A9", {"s=caf\xC3\xA9"}},
    {"s=%C3", {"s=\xC3"}, {{"s=\xEF\xBF\xBD"}}},
    {"s=%F0%9F%98%80", {"s=\xF0\x9F\x98\x80"}},
    {"s=%C0%AFx", {"s=\xC0\xAFx"}, {{"s=\xEF\xBF\xBD\xEF\xBF\xBDx"}}},
};

template <class Request>
std::vector<std::string> FieldsAsUtf8(const Request& request) {
  std::vector<std::string> fields;
  for (const auto& field : request.fields()) {
    if constexpr (std::is_same_v<Request, CgiRequest>) {
      fields.push_back(platform::Utf16ToUtf8(field));
    } else {
      fields.push_back(field);
    }
  }
  return fields;
}

template <class Request>
class DecoderTest : public ::testing::Test {
 protected:
  static std::vector<std::string> Expected(const DecoderCase& row) {
    if (std::is_same_v<Request, CgiRequest> && row.wide) return *row.wide;
    return row.narrow;
  }
};

using RequestForms = ::testing::Types<CgiRequest, NarrowCgiRequest>;
TYPED_TEST_SUITE(DecoderTest, RequestForms);

TYPED_TEST(DecoderTest, QueryStringDecodesAsTheTableSays) {
  for (const DecoderCase& row : kDecoderCases) {
    FakeProcess process({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", row.input}});
    TypeParam request;
    EXPECT_EQ(FieldsAsUtf8(request), this->Expected(row)) << "query " << row.input;
    EXPECT_EQ(request.fieldCount(), static_cast<int>(this->Expected(row).size()));
    EXPECT_EQ(request.rawFields().size(), this->Expected(row).size());
    EXPECT_EQ(process.output(), "");
  }
}

// A body is decoded as a query string is, including a body without '&', which yields its one
// field.
TYPED_TEST(DecoderTest, PostBodyDecodesAsTheTableSays) {
  for (const DecoderCase& row : kDecoderCases) {
    FakeProcess process(
        {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", std::to_string(row.input.size())}},
        row.input);
    TypeParam request;
    EXPECT_EQ(FieldsAsUtf8(request), this->Expected(row)) << "body " << row.input;
    EXPECT_EQ(process.output(), "");
  }
}

TYPED_TEST(DecoderTest, PlusBecomesBlankInRawInputBeforeSplitting) {
  FakeProcess process({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "a=x+y&b=%2B"}});
  TypeParam request;
  EXPECT_EQ(request.rawInput(), "a=x y&b=%2B");
  EXPECT_EQ(request.rawFields(), (std::vector<std::string>{"a=x y", "b=%2B"}));
}

TEST(ContentLength, ReadsAsTheCLibraryDecimalConversion) {
  const struct {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"12", 12},
      {"  \t12", 12},
      {"+7", 7},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-5", -5},
      {"- 5", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& row : cases) EXPECT_EQ(ReadContentLength(row.text), row.value) << row.text;
}

// What a POST reads of its body for each CONTENT_LENGTH.
TYPED_TEST(DecoderTest, PostReadsNoMoreThanContentLength) {
  const struct {
    std::optional<std::string> contentLength;
    std::string body;
    std::string rawInput;
    std::size_t bytesRead;
  } cases[] = {
      {"5", "a=1&b=2", "a=1&b", 5},
      {"100", "a=1&b=2", "a=1&b=2", 7},  // shorter body: read to the end of input
      {"abc", "a=1", "", 0},
      {"-3", "a=1", "", 0},
      {"", "a=1", "", 0},
      {std::nullopt, "a=1", "", 0},
      {"2147483648", "a=1", "a=1", 3},
      {"8", "a=1\r\nb=2", "a=1\r\nb=2", 8},  // CR LF kept: the input is binary
  };
  for (const auto& row : cases) {
    cgitest::Variables variables = {{"REQUEST_METHOD", "POST"}};
    if (row.contentLength) variables.emplace_back("CONTENT_LENGTH", *row.contentLength);
    FakeProcess process(variables, row.body);
    TypeParam request;
    EXPECT_EQ(request.rawInput(), row.rawInput) << row.contentLength.value_or("(unset)");
    EXPECT_EQ(process.console().inputRead(), row.bytesRead);
  }
}

// Limits of 8 bytes and 3 fields: the body is read to one byte beyond the limit at most, and a
// request above either limit holds no field at all.
TEST(CgiRequest, ARequestAboveTheLimitsHoldsNoFields) {
  const toolkit::RequestLimits limits{8, 3};
  const struct {
    std::string method, contentLength, input;
    bool over;
    std::size_t bytesRead;
  } cases[] = {
      {"POST", "8", "a=1&b=2&", false, 8},
      {"POST", "9", "a=1&b=22&", true, 9},
      {"POST", "2000000000", std::string(100, 'x'), true, 9},     // a length that lies upward
      {"POST", "6", "a&b&cd" + std::string(100, 'x'), false, 6},  // the rest is not read
      {"POST", "4", "&&&", true, 3},                              // four empty fields
      {"GET", "", "a&b&c", false, 0},
      {"GET", "", "a&b&c&", true, 0},
      {"GET", "", "abcdefghi", true, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.method + " " + row.input.substr(0, 12));
    const cgitest::Variables variables = {{"REQUEST_METHOD", row.method},
                                          {"CONTENT_LENGTH", row.contentLength},
                                          {"QUERY_STRING", row.method == "GET" ? row.input : ""}};
    const std::string body = row.method == "POST" ? row.input : "";
    {
      FakeProcess process(variables, body);
      const CgiRequest request(limits);
      EXPECT_EQ(request.overLimit(), row.over);
      EXPECT_EQ(request.fields().empty(), row.over);
      EXPECT_EQ(process.console().inputRead(), row.bytesRead);
    }
    FakeProcess process(variables, body);
    const NarrowCgiRequest narrow(limits);
    EXPECT_EQ(narrow.overLimit(), row.over);
    EXPECT_EQ(narrow.rawFields().empty(), row.over);
  }
}

TEST(CgiRequest, PostIgnoresQueryStringAndGetIgnoresBody) {
  {
    FakeProcess process(
        {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "3"}, {"QUERY_STRING", "q=1"}}, "b=2");
    CgiRequest request;
    EXPECT_EQ(request.fields(), std::vector<std::u16string>{u"b=2"});
    EXPECT_EQ(request.contentLength(), 3);
  }
  {
    FakeProcess process(
        {{"REQUEST_METHOD", "GET"}, {"CONTENT_LENGTH", "3"}, {"QUERY_STRING", "q=1"}}, "b=2");
    CgiRequest request;
    EXPECT_EQ(request.fields(), std::vector<std::u16string>{u"q=1"});
    EXPECT_EQ(process.console().inputRead(), 0u);
  }
}

TEST(CgiRequest, DetectMethodIsExactAndKeepsTheLastValueSeen) {
  const struct {
    std::optional<std::string> method;
    RequestMethod expected;
  } cases[] = {
      {"GET", RequestMethod::Get},          {"POST", RequestMethod::Post},
      {"get", RequestMethod::Other},        {"GET ", RequestMethod::Other},
      {"PUT", RequestMethod::Other},        {"", RequestMethod::Other},
      {std::nullopt, RequestMethod::Other},
  };
  for (const auto& row : cases) {
    cgitest::Variables variables = {{"QUERY_STRING", "a=1"}};
    if (row.method) variables.emplace_back("REQUEST_METHOD", *row.method);
    FakeProcess process(variables);
    CgiRequest request;
    EXPECT_EQ(request.DetectMethod(), row.expected) << row.method.value_or("(unset)");
    EXPECT_EQ(request.methodText(), platform::Utf8ToUtf16(row.method.value_or("")));
    EXPECT_EQ(request.fieldCount(), row.expected == RequestMethod::Get ? 1 : 0);
  }

  FakeProcess process({{"REQUEST_METHOD", "PUT"}});
  NarrowCgiRequest request;
  process.environment().Unset("REQUEST_METHOD");
  EXPECT_EQ(request.DetectMethod(), RequestMethod::Other);
  EXPECT_EQ(request.methodText(), "PUT");
  process.environment().Set("REQUEST_METHOD", "GET");
  EXPECT_EQ(request.DetectMethod(), RequestMethod::Get);
}

TEST(CgiRequest, MethodTextIsDecodedInTheWideFormAndBytesInTheNarrow) {
  FakeProcess process({{"REQUEST_METHOD", "P\xC3\xB8ST"}});
  CgiRequest wide;
  NarrowCgiRequest narrow;
  EXPECT_EQ(wide.methodText(), u"P\u00F8ST");
  EXPECT_EQ(narrow.methodText(), "P\xC3\xB8ST");
}

TYPED_TEST(DecoderTest, GetFieldTakesTheFirstFieldThatBeginsWithThePrefix) {
  using Text = typename TypeParam::Text;
  auto text = [](std::string_view ascii) { return Text(ascii.begin(), ascii.end()); };
  FakeProcess process({{"REQUEST_METHOD", "GET"},
                       {"QUERY_STRING", "ab=1&a=2&a=3&Name=x&base=&a%3Db=c&xbase=9&e=b=c"}});
  TypeParam request;
  const struct {
    std::string prefix;
    std::optional<std::string> value;
  } cases[] = {
      {"a=", "2"},              // "ab=1" does not begin with "a="; the first match wins
      {"base=", ""},            // a field equal to the prefix gives an empty value
      {"name=", std::nullopt},  // case-sensitive
      {"Name=", "x"},
      {"a=b=", "c"},  // the name arrived encoded
      {"e=", "b=c"},  // the value keeps its '='
      {"missing=", std::nullopt},
      {"", "ab=1"},
  };
  for (const auto& row : cases) {
    if (row.value) {
      EXPECT_EQ(request.GetField(text(row.prefix)), text(*row.value)) << row.prefix;
      EXPECT_EQ(request.FindField(text(row.prefix)), text(*row.value));
    } else {
      EXPECT_THROW(request.GetField(text(row.prefix)), FieldNotFound) << row.prefix;
      EXPECT_EQ(request.FindField(text(row.prefix)), std::nullopt);
    }
  }
}

TEST(CgiRequest, NoFieldsWhenTheQueryIsAbsent) {
  FakeProcess process({{"REQUEST_METHOD", "GET"}});
  CgiRequest request;
  EXPECT_EQ(request.fieldCount(), 0);
  try {
    request.GetField(u"base=");
    ADD_FAILURE() << "expected FieldNotFound";
  } catch (const FieldNotFound& missing) {
    EXPECT_EQ(missing.code, 1);
  }
}

}  // namespace
}  // namespace toolkit
