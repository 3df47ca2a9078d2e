// The request decoder on arbitrary bytes: the splitting and percent-decoding steps, and whole
// requests in both forms (wide and 8-bit), as a query string and as a POST body.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/fake_process.h"
#include "toolkit/request.h"

namespace {

template <class Request>
void CheckRequest(const Request& request, const std::string& prefix) {
  if (request.fields().size() != request.rawFields().size()) std::abort();
  (void)request.FindField(typename Request::Text(prefix.begin(), prefix.end()));
}

// One whole request: the decoded 8-bit fields are the percent-decoding of their raw segments,
// and a body is never read beyond CONTENT_LENGTH.
void RunRequest(const cgitest::Variables& variables, const std::string& body,
                const std::string& prefix) {
  {
    cgitest::FakeProcess process(variables, body);
    toolkit::NarrowCgiRequest request;
    CheckRequest(request, prefix);
    for (std::size_t i = 0; i < request.fields().size(); ++i) {
      if (request.fields()[i] != toolkit::PercentDecode(request.rawFields()[i])) std::abort();
    }
    const std::int32_t length = request.contentLength();
    if (process.console().inputRead() > static_cast<std::size_t>(std::max(length, 0))) {
      std::abort();
    }
  }
  {
    cgitest::FakeProcess process(variables, body);
    toolkit::CgiRequest request;
    CheckRequest(request, prefix);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool post = input.ConsumeBool();
  const std::string lengthText = input.ConsumeRandomLengthString(24);
  const std::string prefix = input.ConsumeRandomLengthString(12);
  const std::string text = input.ConsumeRemainingBytesAsString();

  std::string raw = text;
  for (const std::string& segment : toolkit::SplitFields(raw)) {
    if (toolkit::PercentDecode(segment).find('\0') != std::string::npos) std::abort();
  }
  (void)toolkit::ReadContentLength(lengthText);

  if (post) {
    RunRequest({{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", lengthText}}, text, prefix);
  } else {
    // An environment value ends at its first zero byte.
    RunRequest({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", text.substr(0, text.find('\0'))}}, {},
               prefix);
  }
  return 0;
}
