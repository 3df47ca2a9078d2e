// The CGI request: read once from the environment and standard input, decoded into fields.
//
// One parser serves both forms. The wide form (`CgiRequest`, formpost and pageserve) decodes
// each field's bytes from UTF-8 into UTF-16; the 8-bit form (`NarrowCgiRequest`, sitefind) keeps
// the percent-decoded bytes as they are. Everything before that last step is shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/request_limits.h"

namespace toolkit {

enum class RequestMethod { Get, Post, Other };

// Thrown by GetField when no field begins with the prefix. Its value is the integer code 1.
struct FieldNotFound {
  int code = 1;
};

// Turns every '+' of `rawInput` into a blank (in place) and cuts it at every '&' into segments,
// empty ones included. An empty input gives no segment; a non-empty input without '&' gives
// its one segment, for a query string and a POST body alike.
std::vector<std::string> SplitFields(std::string& rawInput);

// One step of the percent-decoding at position `p` of a segment: the byte it yields (none when
// the repair rules drop what stands there) and the position of the next step.
struct PercentStep {
  std::optional<char> byte;
  std::size_t next = 0;
};
PercentStep PercentDecodeStep(std::string_view segment, std::size_t p);

// Percent-decodes one segment by the repair rules ("%4z" gives "z", "%z" drops both, a '%' at
// the end is dropped) and ends the result at its first decoded zero byte.
std::string PercentDecode(std::string_view segment);

// CONTENT_LENGTH read as the C library's decimal conversion does: leading white space, an
// optional sign, digits up to the first non-digit; no digits give 0. Values beyond the signed
// 32-bit range are clamped to it.
std::int32_t ReadContentLength(std::string_view text);

template <class Char>
class BasicCgiRequest {
 public:
  using Text = std::basic_string<Char>;
  using TextView = std::basic_string_view<Char>;

  // Reads the whole request from the process's environment and console (or their test
  // doubles). Never fails and never writes anything. Of a POST body it reads at most
  // CONTENT_LENGTH bytes and never more than one byte beyond the limit; a request above the
  // limits holds no fields at all (`overLimit()`).
  explicit BasicCgiRequest(RequestLimits limits = {});

  // Reads REQUEST_METHOD afresh; keeps the last value seen when the variable is gone.
  RequestMethod DetectMethod();
  const Text& methodText() const { return methodText_; }

  // The value of the first field that begins with `prefix` (case-sensitive, code unit by code
  // unit). Throws FieldNotFound when none does.
  Text GetField(TextView prefix) const;
  // The same without the exception.
  std::optional<Text> FindField(TextView prefix) const;

  const std::vector<Text>& fields() const { return fields_; }
  std::int32_t fieldCount() const { return static_cast<std::int32_t>(fields_.size()); }
  const std::string& rawInput() const { return rawInput_; }
  const std::vector<std::string>& rawFields() const { return rawFields_; }
  std::int32_t contentLength() const { return contentLength_; }
  // The input was longer than the limit's bytes or held more fields than it allows.
  bool overLimit() const { return overLimit_; }

 private:
  void ReadRequest();
  // Splits rawInput_ and decodes every segment into fields_, unless it is above the limits.
  void DecodeInput();

  RequestLimits limits_;
  std::string rawInput_;
  Text methodText_;
  std::vector<Text> fields_;
  std::vector<std::string> rawFields_;
  std::int32_t contentLength_ = 0;
  bool overLimit_ = false;
};

using CgiRequest = BasicCgiRequest<char16_t>;
using NarrowCgiRequest = BasicCgiRequest<char>;

extern template class BasicCgiRequest<char16_t>;
extern template class BasicCgiRequest<char>;

}  // namespace toolkit
