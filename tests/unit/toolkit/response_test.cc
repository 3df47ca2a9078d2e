// The guarded run and the chunked text: how a response ends when its flow fails, and that text
// written in chunks leaves as the same bytes as text written whole.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "toolkit/chunked_text.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/response_guard.h"

namespace toolkit {
namespace {

using cgitest::FakeProcess;

const std::string kWideHeader = "Content-type: text/html; charset=UTF-8\r\n\r\n";
const std::string kNarrowHeader = "Content-type: text/html\r\n\r\n";

TEST(RunResponse, AFailedFlowEndsThePageItBeganAndExitsZero) {
  enum class Reached { kNothing, kHeader, kPage };
  const struct {
    PageFrame frame;
    Reached reached;
    bool memory;  // std::bad_alloc, else any other exception
    std::string output;
  } cases[] = {
      {PageFrame::kWide, Reached::kNothing, true, kWideHeader},
      {PageFrame::kWide, Reached::kHeader, false, kWideHeader + "text"},
      {PageFrame::kWide, Reached::kPage, true, kWideHeader + "text</body>\r\n</html>\r\n"},
      {PageFrame::kNarrow, Reached::kNothing, false, kNarrowHeader},
      {PageFrame::kNarrow, Reached::kPage, true, kNarrowHeader + "text</BODY>\r\n</HTML>\r\n"},
  };
  for (const auto& c : cases) {
    FakeProcess process;
    const int status = RunResponse(c.frame, [&c](ResponseProgress& response) {
      if (c.reached != Reached::kNothing) {
        if (c.frame == PageFrame::kWide) {
          WriteHeaderLine();
        } else {
          narrow::WriteContentType();
        }
        response.HeaderWritten();
        WriteText("text");
      }
      if (c.reached == Reached::kPage) response.PageBegun();
      if (c.memory) throw std::bad_alloc();
      throw std::runtime_error("failed");
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(process.output(), c.output) << process.output();
  }

  FakeProcess process;
  EXPECT_EQ(RunResponse(PageFrame::kWide, [](ResponseProgress&) { WriteText("whole"); }), 0);
  EXPECT_EQ(process.output(), "whole") << "a flow that ends is left as it wrote its page";
}

TEST(ChunkedText, LeavesAsTheSameBytesAsTheWholeText) {
  // A pair of surrogates on each side of every chunk boundary, LF line ends, and a value long
  // enough to be escaped in many slices.
  std::u16string text;
  for (int i = 0; i < 40000; ++i) text += i % 7 == 0 ? u"\U0001F600\n" : u"a<\u00E9";
  const std::u16string value = text.substr(0, 70001);

  FakeProcess whole;
  WriteText(platform::Utf16ToUtf8(text + ScriptEscape(value)));
  const std::string expected = whole.output();
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4095}, text.size()}) {
    FakeProcess chunked;
    GatheredOutput gathered;
    ChunkedText out(gathered);
    for (std::size_t at = 0; at < text.size(); at += piece) out.Append(text.substr(at, piece));
    out.AppendScriptEscaped(value);
    out.Flush();
    gathered.Flush();
    EXPECT_EQ(chunked.output(), expected) << "pieces of " << piece;
    EXPECT_GT(chunked.console().writeCount(), 4u) << "the text leaves in chunks";
  }
}

}  // namespace
}  // namespace toolkit
