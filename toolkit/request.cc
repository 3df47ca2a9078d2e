#include "toolkit/request.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace toolkit {
namespace {

// The value of an ASCII hexadecimal digit, or -1 for any other byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The last decoding step, the only one in which the two forms differ: the wide form reads the
// bytes as UTF-8 (U+FFFD for each malformed sequence), the 8-bit form keeps them.
template <class Char>
std::basic_string<Char> DecodeFieldText(std::string bytes);

template <>
std::u16string DecodeFieldText<char16_t>(std::string bytes) {
  return platform::Utf8ToUtf16(bytes);
}

template <>
std::string DecodeFieldText<char>(std::string bytes) {
  return bytes;
}

// REQUEST_METHOD is read wide by the wide form and as bytes by the 8-bit form.
template <class Char>
std::optional<std::basic_string<Char>> ReadMethodVariable() {
  if constexpr (std::is_same_v<Char, char16_t>) {
    return platform::ProcessEnvironment().GetWide("REQUEST_METHOD");
  } else {
    return platform::ProcessEnvironment().GetNarrow("REQUEST_METHOD");
  }
}

template <class Char>
bool Equals(const std::basic_string<Char>& text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (text[i] != static_cast<Char>(ascii[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitFields(std::string& rawInput) {
  for (char& c : rawInput) {
    if (c == '+') c = ' ';
  }
  std::vector<std::string> segments;
  if (rawInput.empty()) return segments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = rawInput.find('&', start);
    if (end == std::string::npos) {
      segments.push_back(rawInput.substr(start));
      return segments;
    }
    segments.push_back(rawInput.substr(start, end - start));
    start = end + 1;
  }
}

PercentStep PercentDecodeStep(std::string_view segment, std::size_t p) {
  if (segment[p] != '%') return {segment[p], p + 1};
  const int high = p + 1 < segment.size() ? HexValue(segment[p + 1]) : -1;
  const int low = p + 2 < segment.size() ? HexValue(segment[p + 2]) : -1;
  if (high >= 0 && low >= 0) return {static_cast<char>(high * 16 + low), p + 3};
  // The '%' and the byte after it are dropped; a non-digit after a first digit stays.
  return {std::nullopt, p + 2};
}

std::string PercentDecode(std::string_view segment) {
  std::string out;
  out.reserve(segment.size());
  for (std::size_t p = 0; p < segment.size();) {
    const PercentStep step = PercentDecodeStep(segment, p);
    if (step.byte) {
      // The field's text ends at its first zero byte, decoded or sent as it is.
      if (*step.byte == '\0') break;
      out.push_back(*step.byte);
    }
    p = step.next;
  }
  return out;
}

std::int32_t ReadContentLength(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && IsCSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    magnitude = magnitude * 10 + (text[p] - '0');
    if (magnitude > kLimit + 1) magnitude = kLimit + 1;  // saturate; clamped below
  }
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(magnitude > kLimit ? kLimit : magnitude);
}

template <class Char>
BasicCgiRequest<Char>::BasicCgiRequest(RequestLimits limits) : limits_(limits) {
  ReadRequest();
}

template <class Char>
RequestMethod BasicCgiRequest<Char>::DetectMethod() {
  if (auto value = ReadMethodVariable<Char>()) {
    methodText_ = std::move(*value);
  }
  if (Equals(methodText_, "GET")) return RequestMethod::Get;
  if (Equals(methodText_, "POST")) return RequestMethod::Post;
  return RequestMethod::Other;
}

template <class Char>
auto BasicCgiRequest<Char>::FindField(TextView prefix) const -> std::optional<Text> {
  for (const Text& field : fields_) {
    if (TextView(field).starts_with(prefix)) return field.substr(prefix.size());
  }
  return std::nullopt;
}

template <class Char>
auto BasicCgiRequest<Char>::GetField(TextView prefix) const -> Text {
  if (auto value = FindField(prefix)) return std::move(*value);
  throw FieldNotFound{};
}

template <class Char>
void BasicCgiRequest<Char>::ReadRequest() {
  if (DetectMethod() == RequestMethod::Post) {
    contentLength_ = 0;
    if (auto length = platform::ProcessEnvironment().GetNarrow("CONTENT_LENGTH")) {
      contentLength_ = ReadContentLength(*length);
    }
    if (contentLength_ > 0) {
      // One byte beyond the limit tells a body above it from one that just fits.
      const std::size_t wanted =
          std::min(static_cast<std::size_t>(contentLength_), limits_.maxBytes + 1);
      rawInput_ = platform::ProcessConsole().ReadInput(wanted);
    }
    DecodeInput();
  }
  if (DetectMethod() == RequestMethod::Get) {
    rawInput_ = platform::ProcessEnvironment().GetNarrow("QUERY_STRING").value_or("");
    DecodeInput();
  }
}

template <class Char>
void BasicCgiRequest<Char>::DecodeInput() {
  // Every field costs far more than its bytes, so the fields are counted before any is made.
  const std::size_t fieldCount =
      rawInput_.empty()
          ? 0
          : static_cast<std::size_t>(std::count(rawInput_.begin(), rawInput_.end(), '&')) + 1;
  overLimit_ = rawInput_.size() > limits_.maxBytes || fieldCount > limits_.maxFields;
  if (overLimit_) {
    rawInput_ = std::string();
    rawFields_.clear();
    fields_.clear();
    return;
  }
  rawFields_ = SplitFields(rawInput_);
  fields_.clear();
  fields_.reserve(rawFields_.size());
  for (const std::string& segment : rawFields_) {
    fields_.push_back(DecodeFieldText<Char>(PercentDecode(segment)));
  }
}

template class BasicCgiRequest<char16_t>;
template class BasicCgiRequest<char>;

}  // namespace toolkit
