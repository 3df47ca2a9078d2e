// The console of one FastCGI request: the request's body as standard input, its answer as
// STDOUT records.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace toolkit::fastcgi {

class RequestConsole final : public platform::Console {
 public:
  // Sends the parts, one after another, in one go; false once the server has gone.
  using Sender = std::function<bool(std::span<const std::string_view> parts)>;

  RequestConsole(Sender send, std::uint16_t requestId, std::string body);

  std::string ReadInput(std::size_t maxBytes) override;
  // Each write is sent at once, as STDOUT records framed around the bytes where they are.
  void WriteOutput(std::string_view bytes) override;
  // The answer's last bytes are held and leave with the records that end the request, in one
  // send; should anything be written after all, they leave before it.
  void WriteLastOutput(std::string_view bytes) override;

  // Ends the request (the empty STDOUT record and END_REQUEST, request complete).
  void End();
  // False once a send failed: the rest of the answer is dropped.
  bool connected() const { return connected_; }

 private:
  void SendHeldLast();
  void Send(std::span<const std::string_view> parts);

  Sender send_;
  std::uint16_t requestId_;
  std::string body_;
  std::size_t read_ = 0;
  bool connected_ = true;
  std::string last_;  // the answer's last bytes, held for the end
};

}  // namespace toolkit::fastcgi
