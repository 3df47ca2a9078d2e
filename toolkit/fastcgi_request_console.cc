/*
 * Serves one request's body as input and frames its output as STDOUT records for the sender.
 * Writes go out at once, except the last bytes, which WriteLastOutput copies and End sends
 * together with the closing records.
 */
#include "toolkit/fastcgi_request_console.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "toolkit/fastcgi_records.h"

namespace toolkit::fastcgi {

RequestConsole::RequestConsole(Sender send, std::uint16_t requestId, std::string body)
    : send_(std::move(send)), requestId_(requestId), body_(std::move(body)) {}

std::string RequestConsole::ReadInput(std::size_t maxBytes) {
  const std::size_t count = std::min(maxBytes, body_.size() - read_);
  std::string bytes = body_.substr(read_, count);
  read_ += count;
  return bytes;
}

void RequestConsole::WriteOutput(std::string_view bytes) {
  SendHeldLast();
  if (bytes.empty()) return;
  const StdoutRecords records(requestId_, bytes);
  Send(records.parts());
}

void RequestConsole::WriteLastOutput(std::string_view bytes) {
  SendHeldLast();
  last_.assign(bytes);
}

void RequestConsole::End() {
  std::string end;
  AppendEndOfRequest(end, requestId_, 0, ProtocolStatus::kRequestComplete);
  const StdoutRecords records(requestId_, last_);
  std::vector<std::string_view> parts = records.parts();
  parts.push_back(end);
  // The parts are views into records, last_ and end, so last_ is cleared only after the send.
  Send(parts);
  last_.clear();
}

void RequestConsole::SendHeldLast() {
  if (last_.empty()) return;
  // last_ is emptied first because WriteOutput calls back into this method, which then returns at
  // once.
  const std::string held = std::exchange(last_, {});
  WriteOutput(held);
}

void RequestConsole::Send(std::span<const std::string_view> parts) {
  if (connected_) connected_ = send_(parts);
}

}  // namespace toolkit::fastcgi
