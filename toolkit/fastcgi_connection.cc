/*
 * Turns the byte stream of one FastCGI connection into whole requests and gathers the protocol's
 * replies. Receive cuts complete records out of the buffer and HandleRecord routes them by request
 * id, type and state. A request moves from idle through reading and ready to answering:
 * BeginRequest opens it, the ends of both streams make it ready, TakeRequest hands it out and
 * RequestAnswered frees the connection for the next. Replies only accumulate here; the caller
 * fetches them with TakeReplies and, once closing() is true, closes the connection.
 */
#include "toolkit/fastcgi_connection.h"

#include <utility>

namespace toolkit::fastcgi {
namespace {

// What GET_VALUES is answered with: one connection, one request at a time, no multiplexing.
std::optional<std::string_view> ValueOf(std::string_view name) {
  if (name == "FCGI_MAX_CONNS") return "1";
  if (name == "FCGI_MAX_REQS") return "1";
  if (name == "FCGI_MPXS_CONNS") return "0";
  return std::nullopt;
}

}  // namespace

void Connection::Receive(std::string_view bytes) {
  if (closing_) return;
  pending_.append(bytes);
  while (!closing_) {
    const std::string_view unread = std::string_view(pending_).substr(pendingStart_);
    if (unread.size() < kHeaderSize) break;
    const RecordHeader header = ParseHeader(unread);
    // The version is checked as soon as the header is in, before its lengths are used to wait for
    // more bytes.
    if (header.version != kVersion) {
      closing_ = true;
      break;
    }
    const std::size_t recordSize = kHeaderSize + header.contentLength + header.paddingLength;
    if (unread.size() < recordSize) break;
    // The content is a view into pending_, so the handlers must not change that buffer; they copy
    // what they keep.
    HandleRecord(header, unread.substr(kHeaderSize, header.contentLength));
    pendingStart_ += recordSize;
  }
  // Drop what has been handled once it is most of the buffer, so the copy stays linear.
  if (pendingStart_ > pending_.size() / 2) {
    pending_.erase(0, pendingStart_);
    pendingStart_ = 0;
  }
}

std::string Connection::TakeReplies() { return std::exchange(replies_, {}); }

std::optional<Request> Connection::TakeRequest() {
  if (state_ != State::kReady) return std::nullopt;
  state_ = State::kAnswering;
  // The move leaves the numeric id in current_, which BeginRequest still compares against while
  // the answer is under way.
  return std::move(current_);
}

void Connection::RequestAnswered() {
  if (state_ == State::kAnswering) state_ = State::kIdle;
  current_ = {};
}

void Connection::HandleRecord(const RecordHeader& header, std::string_view content) {
  // Id 0 marks management records, which are answered in any state, even while a request is open.
  if (header.requestId == 0) {
    HandleManagement(header, content);
    return;
  }
  const auto type = static_cast<RecordType>(header.type);
  if (type == RecordType::kBeginRequest) {
    BeginRequest(header, content);
    return;
  }
  // Records of a request that is not the one being read (ended, refused, or never begun) and
  // records a responder does not take (DATA, a server's STDERR) are passed over.
  if (state_ != State::kReading || header.requestId != current_.id) return;
  switch (type) {
    case RecordType::kParams:
      AddParams(content);
      break;
    case RecordType::kStdin:
      AddBody(content);
      break;
    case RecordType::kAbortRequest:
      EndCurrentRequest();
      break;
    default:
      break;
  }
}

void Connection::HandleManagement(const RecordHeader& header, std::string_view content) {
  if (static_cast<RecordType>(header.type) != RecordType::kGetValues) {
    AppendUnknownType(replies_, header.type);
    return;
  }
  std::string answer;
  if (const auto asked = ParsePairs(content, limits_.maxTextLength)) {
    for (const NameValue& pair : *asked) {
      if (const auto value = ValueOf(pair.name)) AppendPair(answer, pair.name, *value);
    }
  }
  // Repeated names can make the answer longer than the query: 4095 empty FCGI_MAX_CONNS pairs take
  // 65520 bytes, their answers 69615. The cut keeps the length within the header's two bytes.
  AppendRecord(replies_, RecordType::kGetValuesResult, 0,
               std::string_view(answer).substr(0, kMaxContentLength));
}

void Connection::BeginRequest(const RecordHeader& header, std::string_view content) {
  if (content.size() < 8) {
    closing_ = true;
    return;
  }
  if (state_ != State::kIdle) {
    // A repeated BEGIN_REQUEST for the open id gets no reply, since an END_REQUEST with that id
    // would end the request being served.
    if (header.requestId != current_.id) {
      AppendEndRequest(replies_, header.requestId, 0, ProtocolStatus::kCantMultiplexConnection);
    }
    return;
  }
  const auto role = static_cast<std::uint16_t>((static_cast<std::uint8_t>(content[0]) << 8) |
                                               static_cast<std::uint8_t>(content[1]));
  if (role != static_cast<std::uint16_t>(Role::kResponder)) {
    AppendEndRequest(replies_, header.requestId, 0, ProtocolStatus::kUnknownRole);
    return;
  }
  current_ = {};
  current_.id = header.requestId;
  current_.keepConnection = (static_cast<std::uint8_t>(content[2]) & kKeepConnection) != 0;
  paramsStream_.clear();
  paramsEnded_ = false;
  bodyEnded_ = false;
  state_ = State::kReading;
}

void Connection::AddParams(std::string_view content) {
  if (paramsEnded_) return;
  if (content.empty()) {
    paramsEnded_ = true;
    std::optional<std::vector<NameValue>> params =
        ParsePairs(paramsStream_, limits_.maxTextLength);
    paramsStream_ = {};
    if (!params) {
      EndCurrentRequest();
      return;
    }
    current_.params = std::move(*params);
    BecomeReadyWhenWhole();
    return;
  }
  // Checked before appending, so the stream never grows past the limit; a stream of exactly
  // maxParamsBytes is accepted.
  if (paramsStream_.size() + content.size() > limits_.maxParamsBytes) {
    EndCurrentRequest();
    return;
  }
  paramsStream_.append(content);
}

void Connection::AddBody(std::string_view content) {
  if (bodyEnded_) return;
  if (content.empty()) {
    bodyEnded_ = true;
    BecomeReadyWhenWhole();
    return;
  }
  // The extra byte lets the program tell an over-long body from one that just fits: with the
  // default limit of 8388608, at most 8388609 bytes are kept.
  const std::size_t keep = limits_.maxBodyBytes + 1;
  if (current_.body.size() < keep) {
    current_.body.append(content.substr(0, keep - current_.body.size()));
  }
}

// Ends the request being read with an empty answer and forgets it; with FCGI_KEEP_CONN unset
// the caller closes the connection after the replies, as after an answered request.
void Connection::EndCurrentRequest() {
  AppendEndOfRequest(replies_, current_.id, 0, ProtocolStatus::kRequestComplete);
  // Setting closing_ also stops the loop in Receive, so records already buffered behind this one
  // are not handled.
  if (!current_.keepConnection) closing_ = true;
  current_ = {};
  paramsStream_ = {};
  state_ = State::kIdle;
}

void Connection::BecomeReadyWhenWhole() {
  // The PARAMS and STDIN streams may end in either order; whichever ends last makes the request
  // ready.
  if (paramsEnded_ && bodyEnded_) state_ = State::kReady;
}

}  // namespace toolkit::fastcgi
