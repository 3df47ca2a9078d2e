// One FastCGI connection seen from the responder: the records the web server sends, turned
// into whole requests (variables and body) and the replies the protocol asks for.
//
// The responder serves one request at a time on a connection. A BEGIN_REQUEST for another
// request while one is open is refused with CANT_MPX_CONN, as the protocol allows; a role other
// than the responder's is refused with UNKNOWN_ROLE; GET_VALUES is answered with one connection,
// one request and no multiplexing. A request whose variables break the limits ends at once with
// an empty answer; a body longer than the limit is kept to the limit and one byte more, so the
// program sees an over-long body as it would on standard input, and its tail is dropped unread.
// A record that cannot be read (a version other than 1, a short BEGIN_REQUEST) ends the
// connection: the caller closes it after sending the replies gathered so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/fastcgi_records.h"

namespace toolkit::fastcgi {

struct Limits {
  std::size_t maxTextLength = 64 * 1024;     // one variable's name or value
  std::size_t maxParamsBytes = 1024 * 1024;  // the whole PARAMS stream
  std::size_t maxBodyBytes = 8 * 1024 * 1024;
};

// A request whose variables and body have arrived whole.
struct Request {
  std::uint16_t id = 0;
  bool keepConnection = false;
  std::vector<NameValue> params;
  std::string body;  // at most maxBodyBytes + 1 bytes
};

class Connection {
 public:
  explicit Connection(Limits limits = {}) : limits_(limits) {}

  // Takes bytes received from the server. Every complete record is handled at once; a record
  // cut short waits for the next bytes.
  void Receive(std::string_view bytes);

  // The replies gathered so far (management answers, refused and ended requests), once.
  std::string TakeReplies();

  // The request that has become whole, once. Until RequestAnswered is called, records of
  // that request are ignored and a new BEGIN_REQUEST is refused.
  std::optional<Request> TakeRequest();
  // The taken request has been answered; the connection waits for the next one.
  void RequestAnswered();

  // True once the connection is to be closed after the replies gathered so far: a record that
  // cannot be read, or a request ended early that did not ask to keep the connection.
  bool closing() const { return closing_; }
  // True while a request has begun and not yet been answered or ended.
  bool busy() const { return state_ != State::kIdle; }

 private:
  enum class State { kIdle, kReading, kReady, kAnswering };

  void HandleRecord(const RecordHeader& header, std::string_view content);
  void HandleManagement(const RecordHeader& header, std::string_view content);
  void BeginRequest(const RecordHeader& header, std::string_view content);
  void AddParams(std::string_view content);
  void AddBody(std::string_view content);
  void EndCurrentRequest();
  void BecomeReadyWhenWhole();

  Limits limits_;
  std::string pending_;         // received bytes not yet handled
  std::size_t pendingStart_ = 0;
  std::string replies_;
  bool closing_ = false;

  State state_ = State::kIdle;
  Request current_;
  std::string paramsStream_;
  bool paramsEnded_ = false;
  bool bodyEnded_ = false;
};

}  // namespace toolkit::fastcgi
