// FastCGI/1.0 records and name-value pairs: the bytes a web server and a responder exchange
// over one connection.
//
// A record is an 8-byte header (version 1, type, request id, content length, padding length)
// followed by its content and padding. Name-value pairs carry the request's variables (PARAMS)
// and the management queries (GET_VALUES): each length is one byte below 128, else four bytes
// with the top bit set. Only the encoding lives here; what a connection does with the records is
// in fastcgi_connection.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::fastcgi {

inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kMaxContentLength = 65535;

enum class RecordType : std::uint8_t {
  kBeginRequest = 1,
  kAbortRequest = 2,
  kEndRequest = 3,
  kParams = 4,
  kStdin = 5,
  kStdout = 6,
  kStderr = 7,
  kData = 8,
  kGetValues = 9,
  kGetValuesResult = 10,
  kUnknownType = 11,
};

// The roles a BEGIN_REQUEST may ask for; only the responder is served.
enum class Role : std::uint16_t { kResponder = 1, kAuthorizer = 2, kFilter = 3 };

// The protocol status of an END_REQUEST.
enum class ProtocolStatus : std::uint8_t {
  kRequestComplete = 0,
  kCantMultiplexConnection = 1,
  kOverloaded = 2,
  kUnknownRole = 3,
};

// The flag of BEGIN_REQUEST that asks the responder to keep the connection open afterwards.
inline constexpr std::uint8_t kKeepConnection = 1;

struct RecordHeader {
  std::uint8_t version = kVersion;
  std::uint8_t type = 0;  // a RecordType, or a type this codec does not know
  std::uint16_t requestId = 0;
  std::uint16_t contentLength = 0;
  std::uint8_t paddingLength = 0;
};

// Reads the header from the first kHeaderSize bytes of `bytes` (which must hold them).
RecordHeader ParseHeader(std::string_view bytes);

// Appends one record of `type` with `content` (at most kMaxContentLength bytes), padded to a
// multiple of 8 bytes.
void AppendRecord(std::string& out, RecordType type, std::uint16_t requestId,
                  std::string_view content);

// `bytes` as STDOUT records of at most kMaxContentLength bytes each, as the parts to send in
// order: each record's header, its share of `bytes` (a view, not a copy) and its padding.
// Nothing for an empty text (an empty STDOUT record would end the stream).
class StdoutRecords {
 public:
  StdoutRecords(std::uint16_t requestId, std::string_view bytes);
  StdoutRecords(const StdoutRecords&) = delete;
  StdoutRecords& operator=(const StdoutRecords&) = delete;

  const std::vector<std::string_view>& parts() const { return parts_; }

 private:
  std::string headers_;
  std::vector<std::string_view> parts_;
};

// Appends `bytes` as STDOUT records, the parts of StdoutRecords one after another.
void AppendStdout(std::string& out, std::uint16_t requestId, std::string_view bytes);

// Appends the empty STDOUT record that ends the stream, then END_REQUEST with the statuses.
void AppendEndOfRequest(std::string& out, std::uint16_t requestId, std::uint32_t appStatus,
                        ProtocolStatus status);

// Appends the END_REQUEST record alone (for a request refused before its streams began).
void AppendEndRequest(std::string& out, std::uint16_t requestId, std::uint32_t appStatus,
                      ProtocolStatus status);

// Appends UNKNOWN_TYPE for a management record of a type this codec does not know.
void AppendUnknownType(std::string& out, std::uint8_t type);

struct NameValue {
  std::string name;
  std::string value;
};

// Appends one name-value pair in the protocol's length encoding.
void AppendPair(std::string& out, std::string_view name, std::string_view value);

// Splits `content` into its name-value pairs. Nothing (std::nullopt) when a length runs past
// the end, or a name or value is longer than `maxTextLength`.
std::optional<std::vector<NameValue>> ParsePairs(std::string_view content,
                                                 std::size_t maxTextLength);

}  // namespace toolkit::fastcgi
