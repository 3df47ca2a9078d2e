// The FastCGI connection on arbitrary bytes from a server, cut into arbitrary pieces: it never
// faults, keeps a body to its limit and one byte more, and every reply it gathers reads back as
// whole records.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolkit/fastcgi_connection.h"
#include "toolkit/fastcgi_records.h"

namespace {

void CheckReplies(std::string_view replies) {
  using namespace toolkit::fastcgi;
  while (!replies.empty()) {
    if (replies.size() < kHeaderSize) std::abort();
    const RecordHeader header = ParseHeader(replies);
    const std::size_t size = kHeaderSize + header.contentLength + header.paddingLength;
    if (header.version != kVersion || replies.size() < size) std::abort();
    replies.remove_prefix(size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  toolkit::fastcgi::Limits limits;
  limits.maxTextLength = 1 + input.ConsumeIntegralInRange<std::size_t>(0, 300);
  limits.maxParamsBytes = input.ConsumeIntegralInRange<std::size_t>(0, 4000);
  limits.maxBodyBytes = input.ConsumeIntegralInRange<std::size_t>(0, 2000);
  toolkit::fastcgi::Connection connection(limits);
  while (input.remaining_bytes() > 0 && !connection.closing()) {
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 600);
    connection.Receive(input.ConsumeBytesAsString(piece));
    CheckReplies(connection.TakeReplies());
    if (auto request = connection.TakeRequest()) {
      if (request->body.size() > limits.maxBodyBytes + 1) std::abort();
      for (const auto& pair : request->params) {
        if (pair.name.size() > limits.maxTextLength || pair.value.size() > limits.maxTextLength)
          std::abort();
      }
      if (!connection.busy()) std::abort();
      connection.RequestAnswered();
    }
  }
  return 0;
}
