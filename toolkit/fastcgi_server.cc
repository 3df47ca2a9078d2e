#include "toolkit/fastcgi_server.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>
#include <utility>

#include "platform/listed_environment.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/unicode.h"

namespace toolkit::fastcgi {
namespace {

constexpr std::chrono::seconds kIdleLimit{30};
constexpr std::size_t kReadSize = 64 * 1024;

// The request's body as standard input and its answer as STDOUT records, each write sent at
// once. When the server has gone, the rest of the answer is dropped.
class RequestConsole final : public platform::Console {
 public:
  RequestConsole(platform::StreamConnection& connection, std::uint16_t requestId,
                 std::string body)
      : connection_(connection), requestId_(requestId), body_(std::move(body)) {}

  std::string ReadInput(std::size_t maxBytes) override {
    const std::size_t count = std::min(maxBytes, body_.size() - read_);
    std::string bytes = body_.substr(read_, count);
    read_ += count;
    return bytes;
  }

  void WriteOutput(std::string_view bytes) override {
    if (bytes.empty()) return;
    // The bytes leave from where they are, framed by the records' headers: no copy is made.
    const StdoutRecords records(requestId_, bytes);
    if (connected_) connected_ = connection_.WriteAll(records.parts());
  }

  void Send(std::string_view records) {
    if (connected_) connected_ = connection_.WriteAll(records);
  }
  bool connected() const { return connected_; }

 private:
  platform::StreamConnection& connection_;
  std::uint16_t requestId_;
  std::string body_;
  std::size_t read_ = 0;
  bool connected_ = true;
};

platform::Variables VariablesOf(std::vector<NameValue> params) {
  platform::Variables variables;
  variables.reserve(params.size());
  for (NameValue& pair : params) {
    variables.emplace_back(std::move(pair.name), std::move(pair.value));
  }
  return variables;
}

// Runs the program's flow for one request; false when the server went away meanwhile.
bool AnswerRequest(platform::StreamConnection& connection, Request request,
                   const std::function<void()>& answer) {
  platform::ListedEnvironment environment(VariablesOf(std::move(request.params)));
  RequestConsole console(connection, request.id, std::move(request.body));
  {
    platform::ScopedRequest scope(environment, console);
    try {
      answer();
    } catch (...) {
      // The flow closes its own page; whatever escapes it ends this request only.
    }
  }
  std::string end;
  AppendEndOfRequest(end, request.id, 0, ProtocolStatus::kRequestComplete);
  console.Send(end);
  return console.connected();
}

void ServeConnection(platform::StreamConnection& connection, std::span<char> readBuffer,
                     const std::function<void()>& answer, const Limits& limits) {
  Connection codec(limits);
  for (;;) {
    const std::optional<std::string_view> bytes = connection.Read(readBuffer, kIdleLimit);
    if (!bytes) return;
    codec.Receive(*bytes);
    if (const std::string replies = codec.TakeReplies();
        !replies.empty() && !connection.WriteAll(replies)) {
      return;
    }
    while (std::optional<Request> request = codec.TakeRequest()) {
      const bool keep = request->keepConnection;
      if (!AnswerRequest(connection, std::move(*request), answer) || !keep) return;
      codec.RequestAnswered();
    }
    if (codec.closing()) return;
  }
}

}  // namespace

StartMode ChooseStartMode(const std::vector<std::u16string>& arguments) {
  StartMode mode;
  // A web server that runs the program as CGI may turn a query string into arguments, so under
  // a CGI request no argument can switch the mode (nor make it listen anywhere).
  const platform::Environment& environment = platform::ProcessEnvironment();
  if (environment.GetNarrow("GATEWAY_INTERFACE") || environment.GetNarrow("REQUEST_METHOD")) {
    return mode;
  }
  std::optional<std::u16string> address;
  bool anyAddress = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == u"--fastcgi-any-address") anyAddress = true;
    if (arguments[i] == u"--fastcgi") {
      if (i + 1 >= arguments.size()) {
        mode.kind = StartMode::Kind::kRefused;
        mode.error = "--fastcgi needs an address (a socket path or host:port)";
        return mode;
      }
      address = arguments[++i];
    }
  }
  if (address) {
    platform::Listener::Opened opened =
        platform::Listener::Open(platform::Utf16ToUtf8(*address), anyAddress);
    if (!opened.listener) {
      mode.kind = StartMode::Kind::kRefused;
      mode.error = std::move(opened.error);
      return mode;
    }
    mode.kind = StartMode::Kind::kFastCgi;
    mode.listener = std::move(opened.listener);
    return mode;
  }
  mode.listener = platform::Listener::FromStandardInput();
  if (!mode.listener) mode.listener = platform::Listener::FromServiceManager();
  if (mode.listener) mode.kind = StartMode::Kind::kFastCgi;
  return mode;
}

void Serve(platform::Listener& listener, const std::function<void()>& answer,
           const Limits& limits) {
  // The site folders are found under the working directory, which stays where the process
  // started: it is asked for once, not for every request.
  const platform::KeptWorkingDirectory workingDirectory;
  // One buffer for the whole run, never cleared: each read says how much of it holds bytes.
  const std::unique_ptr<char[]> readBuffer = std::make_unique_for_overwrite<char[]>(kReadSize);
  while (std::optional<platform::StreamConnection> connection = listener.Accept()) {
    ServeConnection(*connection, std::span<char>(readBuffer.get(), kReadSize), answer, limits);
  }
}

int RunCgiOrFastCgi(const std::function<int()>& answer,
                    const std::function<std::size_t()>& maxBodyBytes) {
  StartMode mode = ChooseStartMode(platform::Arguments());
  switch (mode.kind) {
    case StartMode::Kind::kCgi:
      return answer();
    case StartMode::Kind::kFastCgi: {
      Limits limits;
      limits.maxBodyBytes = maxBodyBytes();
      Serve(*mode.listener, [&answer] { answer(); }, limits);
      return 0;
    }
    case StartMode::Kind::kRefused:
      break;
  }
  platform::WriteErrorText(platform::Utf8ToUtf16(mode.error + "\n"));
  return 2;
}

}  // namespace toolkit::fastcgi
