#include "toolkit/link_address.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

struct Case {
  std::string address;
  bool safe;
};

// With the schemes http and https.
const Case kCases[] = {
    {"", true},
    {"page.htm", true},
    {"/demo/index.htm?a=1#b", true},
    {"../up/x:y", true},  // a ':' after a '/' belongs to a path
    {"//host/path", true},
    {"http://example.org/", true},
    {"HtTpS://example.org/", true},
    {"javascript:alert(1)", false},
    {"JAVASCRIPT:alert(1)", false},
    {"data:text/html,x", false},
    {"mailto:x@example.org", false},  // not among the schemes given
    {"x-y.z+w:anything", false},
    {"1abc:def", true},  // no scheme begins with a digit: a relative path
    {" javascript:alert(1)", false},
    {"java\tscript:alert(1)", false},
    {"java\nscript:alert(1)", false},
    {"http://exa mple.org/", false},
    {"http://example.org/\x7F", false},
    {std::string("java\0script:x", 13), false},
};

TEST(IsSafeLinkAddress, RelativeOrAnAllowedSchemeWithoutBlanksInBothForms) {
  const std::string_view narrowSchemes[] = {"http", "https"};
  const std::u16string_view wideSchemes[] = {u"http", u"https"};
  for (const Case& c : kCases) {
    EXPECT_EQ(IsSafeLinkAddress(c.address, narrowSchemes), c.safe) << c.address;
    const std::u16string wide(c.address.begin(), c.address.end());
    EXPECT_EQ(IsSafeLinkAddress(wide, wideSchemes), c.safe) << c.address;
  }
}

}  // namespace
}  // namespace toolkit
