/*
 * Encodes and decodes FastCGI records and name-value pairs, with multi-byte numbers written high
 * byte first. The append functions build on one another: AppendHeader writes the eight header
 * bytes, AppendRecord adds content and padding, and the reply functions supply bodies to it.
 * StdoutRecords instead lists views of headers, caller's bytes and padding, so a large answer can
 * be sent without being copied. In the other direction ParseHeader reads a header and ParsePairs
 * splits a stream that has been joined from its records.
 */
#include "toolkit/fastcgi_records.h"

namespace toolkit::fastcgi {
namespace {

std::uint8_t Byte(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

void AppendByte(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
}

void AppendHeader(std::string& out, std::uint8_t type, std::uint16_t requestId,
                  std::size_t contentLength, std::size_t paddingLength) {
  AppendByte(out, kVersion);
  AppendByte(out, type);
  AppendByte(out, requestId >> 8);
  AppendByte(out, requestId);
  AppendByte(out, static_cast<std::uint32_t>(contentLength >> 8));
  AppendByte(out, static_cast<std::uint32_t>(contentLength));
  AppendByte(out, static_cast<std::uint32_t>(paddingLength));
  AppendByte(out, 0);
}

void AppendLength(std::string& out, std::size_t length) {
  // Lengths up to 127 take one byte. Longer ones take four with the top bit as the marker, so 300
  // is written 80 00 01 2C, and a length has to fit in the other 31 bits.
  if (length < 0x80) {
    AppendByte(out, static_cast<std::uint32_t>(length));
    return;
  }
  const auto value = static_cast<std::uint32_t>(length);
  AppendByte(out, (value >> 24) | 0x80);
  AppendByte(out, value >> 16);
  AppendByte(out, value >> 8);
  AppendByte(out, value);
}

// Reads one length at `p`, moving `p` past it; nothing when it runs past the end.
std::optional<std::size_t> ReadLength(std::string_view content, std::size_t& p) {
  if (p >= content.size()) return std::nullopt;
  const std::uint8_t first = Byte(content, p);
  if (first < 0x80) {
    ++p;
    return first;
  }
  // All four bytes must be present before any is read; on failure p stays where it was.
  if (content.size() - p < 4) return std::nullopt;
  const std::size_t length = (std::size_t{first & 0x7Fu} << 24) |
                             (std::size_t{Byte(content, p + 1)} << 16) |
                             (std::size_t{Byte(content, p + 2)} << 8) | Byte(content, p + 3);
  p += 4;
  return length;
}

}  // namespace

RecordHeader ParseHeader(std::string_view bytes) {
  RecordHeader header;
  header.version = Byte(bytes, 0);
  header.type = Byte(bytes, 1);
  header.requestId = static_cast<std::uint16_t>((Byte(bytes, 2) << 8) | Byte(bytes, 3));
  header.contentLength = static_cast<std::uint16_t>((Byte(bytes, 4) << 8) | Byte(bytes, 5));
  header.paddingLength = Byte(bytes, 6);
  return header;
}

// The outer remainder turns 8 into 0 for content that is already aligned: 13 bytes get 3 of
// padding, 16 get none.
std::size_t PaddingOf(std::string_view content) { return (8 - content.size() % 8) % 8; }

void AppendRecord(std::string& out, RecordType type, std::uint16_t requestId,
                  std::string_view content) {
  const std::size_t padding = PaddingOf(content);
  // The header has two bytes for the content length, so the higher bits of a longer content's size
  // would be lost.
  AppendHeader(out, static_cast<std::uint8_t>(type), requestId, content.size(), padding);
  out.append(content);
  out.append(padding, '\0');
}

StdoutRecords::StdoutRecords(std::uint16_t requestId, std::string_view bytes) {
  static constexpr char kZeros[8] = {};
  // Rounds up, so 65536 bytes make two records, of 65535 and 1 bytes with 1 and 7 bytes of
  // padding, and no bytes make no record.
  const std::size_t records = (bytes.size() + kMaxContentLength - 1) / kMaxContentLength;
  headers_.reserve(records * kHeaderSize);
  for (std::size_t record = 0; record < records; ++record) {
    const std::string_view content = bytes.substr(record * kMaxContentLength, kMaxContentLength);
    AppendHeader(headers_, static_cast<std::uint8_t>(RecordType::kStdout), requestId,
                 content.size(), PaddingOf(content));
  }
  // The headers are all written before any view of them is taken.
  parts_.reserve(records * 3);
  for (std::size_t record = 0; record < records; ++record) {
    const std::string_view content = bytes.substr(record * kMaxContentLength, kMaxContentLength);
    // These views point into headers_, which must not change afterwards; copying the object is
    // disabled for the same reason. The content views need the caller's bytes to outlive the
    // object.
    parts_.push_back(std::string_view(headers_).substr(record * kHeaderSize, kHeaderSize));
    parts_.push_back(content);
    if (const std::size_t padding = PaddingOf(content); padding != 0) {
      // kZeros is static, so this view stays valid after the constructor returns; padding is at
      // most 7 bytes.
      parts_.push_back(std::string_view(kZeros, padding));
    }
  }
}

void AppendStdout(std::string& out, std::uint16_t requestId, std::string_view bytes) {
  const StdoutRecords records(requestId, bytes);
  for (const std::string_view part : records.parts()) out.append(part);
}

void AppendEndRequest(std::string& out, std::uint16_t requestId, std::uint32_t appStatus,
                      ProtocolStatus status) {
  std::string body;
  AppendByte(body, appStatus >> 24);
  AppendByte(body, appStatus >> 16);
  AppendByte(body, appStatus >> 8);
  AppendByte(body, appStatus);
  AppendByte(body, static_cast<std::uint32_t>(status));
  // Three reserved bytes bring the body to 8, so the record needs no padding.
  body.append(3, '\0');
  AppendRecord(out, RecordType::kEndRequest, requestId, body);
}

void AppendEndOfRequest(std::string& out, std::uint16_t requestId, std::uint32_t appStatus,
                        ProtocolStatus status) {
  // Empty content makes a bare header, which marks the end of STDOUT and has to come before
  // END_REQUEST.
  AppendRecord(out, RecordType::kStdout, requestId, {});
  AppendEndRequest(out, requestId, appStatus, status);
}

void AppendUnknownType(std::string& out, std::uint8_t type) {
  std::string body(8, '\0');
  body[0] = static_cast<char>(type);
  AppendRecord(out, RecordType::kUnknownType, 0, body);
}

void AppendPair(std::string& out, std::string_view name, std::string_view value) {
  AppendLength(out, name.size());
  AppendLength(out, value.size());
  out.append(name);
  out.append(value);
}

std::optional<std::vector<NameValue>> ParsePairs(std::string_view content,
                                                 std::size_t maxTextLength) {
  std::vector<NameValue> pairs;
  std::size_t p = 0;
  // Empty content gives an empty list, which callers can tell from the std::nullopt of a malformed
  // one.
  while (p < content.size()) {
    const std::optional<std::size_t> nameLength = ReadLength(content, p);
    if (!nameLength) return std::nullopt;
    const std::optional<std::size_t> valueLength = ReadLength(content, p);
    if (!valueLength) return std::nullopt;
    if (*nameLength > maxTextLength || *valueLength > maxTextLength) return std::nullopt;
    // Each length is below 2^31, so the sum cannot wrap even where std::size_t has 32 bits.
    if (content.size() - p < *nameLength + *valueLength) return std::nullopt;
    NameValue pair;
    pair.name = content.substr(p, *nameLength);
    pair.value = content.substr(p + *nameLength, *valueLength);
    p += *nameLength + *valueLength;
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

}  // namespace toolkit::fastcgi
