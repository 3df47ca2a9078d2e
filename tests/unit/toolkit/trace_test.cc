#include "toolkit/trace.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace toolkit {
namespace {

TEST(TraceEntry, MasksSecretsThenEscapesMarkup) {
  const struct {
    std::string entry;
    std::string shown;
  } cases[] = {
      {"HTTP_X_NOTE=<script>alert('x')</script>",
       "HTTP_X_NOTE=&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      // The mask is found in the raw text, so escaping cannot hide a password from it.
      {"QUERY_STRING=a=<b>&BNPASSWORD=<s>\"", "QUERY_STRING=a=&lt;b&gt;&amp;BNPASSWORD=********"},
      {"HTTP_COOKIE=<x>", "HTTP_COOKIE=********"},
      {"PROXY=http://u:<p>@h/\"", "PROXY=http://u:********@h/&quot;"},
      {"PATH=/usr/bin", "PATH=/usr/bin"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(TraceEntry(row.entry), row.shown) << row.entry;
    EXPECT_EQ(platform::Utf16ToUtf8(TraceEntry(platform::Utf8ToUtf16(row.entry))), row.shown)
        << row.entry;
  }
}

}  // namespace
}  // namespace toolkit
