/*
 * Checks the script that fills in form fields from numbered name and value fields of the query
 * string. Each case runs a GET request through WritePrefillScript and compares the complete
 * output. Numbers are taken from 1 upwards until a pair is incomplete, and if there is no call to
 * write, the script tags are left out as well.
 */
#include "pageserve/prefill.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_process.h"

namespace pageserve {
namespace {

std::string PrefillFor(std::string query) {
  cgitest::FakeProcess process({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", std::move(query)}});
  toolkit::CgiRequest request;
  {
    // The inner block ends the life of the output object, and with it the gathered text is sent,
    // before process.output() is read.
    toolkit::GatheredOutput out;
    WritePrefillScript(request, out);
  }
  return process.output();
}

TEST(WritePrefillScriptTest, OneCallPerPairWhileBothFieldsArePresent) {
  const std::string kOpen = "<script Language=\"JavaScript\">\r\n";
  const std::string kClose = "</script>\r\n";
  // The query may hold %24 or a plain dollar sign, with the same result. Pair 4 is not reached
  // because 3 is absent. Number 1 is special: its value alone is enough and gives an empty name,
  // whereas number 2 needs both fields. In the last case the plus sign is first decoded to a blank
  // and then written as \x20.
  const struct {
    const char* what;
    std::string query;
    std::string output;
  } cases[] = {
      {"no numbered fields", "base=site1&filename=a.htm", ""},
      {"pairs 1, 2 and 4: calls for 1 and 2",
       "%24%24INPUTFIELDNAME1=a&%24%24INPUTFIELDVALUE1=1&%24%24INPUTFIELDNAME2=b&"
       "%24%24INPUTFIELDVALUE2=2&%24%24INPUTFIELDNAME4=d&%24%24INPUTFIELDVALUE4=4",
       kOpen + "  setvalue(\"a\",\"1\");\r\n  setvalue(\"b\",\"2\");\r\n" + kClose},
      {"only the value for 1: an empty name", "%24%24INPUTFIELDVALUE1=x",
       kOpen + "  setvalue(\"\",\"x\");\r\n" + kClose},
      {"name for 2 without its value",
       "$$INPUTFIELDNAME1=a&$$INPUTFIELDVALUE1=1&$$INPUTFIELDNAME2=b",
       kOpen + "  setvalue(\"a\",\"1\");\r\n" + kClose},
      {"value for 2 without its name",
       "$$INPUTFIELDNAME1=a&$$INPUTFIELDVALUE1=1&$$INPUTFIELDVALUE2=2",
       kOpen + "  setvalue(\"a\",\"1\");\r\n" + kClose},
      {"no value for 1: nothing, whatever follows",
       "$$INPUTFIELDNAME1=a&$$INPUTFIELDNAME2=b&$$INPUTFIELDVALUE2=2", ""},
      {"the field for 1 does not match the one for 10",
       "$$INPUTFIELDNAME10=a&$$INPUTFIELDVALUE10=1", ""},
      {"the value is all after the number's '='", "$$INPUTFIELDVALUE1=a=b",
       kOpen + "  setvalue(\"\",\"a\\x3Db\");\r\n" + kClose},
      {"a leading zero makes another number", "$$INPUTFIELDVALUE01=x&$$INPUTFIELDNAME1=a", ""},
      {"the first of two equal fields wins", "$$INPUTFIELDVALUE1=first&$$INPUTFIELDVALUE1=second",
       kOpen + "  setvalue(\"\",\"first\");\r\n" + kClose},
      {"names and values escaped, line breaks too",
       "$$INPUTFIELDNAME1=f-1&$$INPUTFIELDVALUE1=O'Neil+%26+Co%0D%0A",
       kOpen + "  setvalue(\"f\\x2D1\",\"O\\x27Neil\\x20\\x26\\x20Co\\x0D\\x0A\");\r\n" + kClose},
  };
  for (const auto& c : cases) EXPECT_EQ(PrefillFor(c.query), c.output) << c.what;
}

}  // namespace
}  // namespace pageserve
