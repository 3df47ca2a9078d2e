#include "toolkit/fastcgi_server.h"

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/listed_environment.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/unicode.h"
#include "toolkit/fastcgi_request_console.h"

namespace toolkit::fastcgi {
namespace {

constexpr std::chrono::seconds kIdleLimit{30};
constexpr std::size_t kReadSize = 64 * 1024;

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
  RequestConsole console(
      [&connection](std::span<const std::string_view> parts) { return connection.WriteAll(parts); },
      request.id, std::move(request.body));
  {
    platform::ScopedRequest scope(environment, console);
    try {
      answer();
    } catch (...) {
      // The flow closes its own page; whatever escapes it ends this request only.
    }
  }
  console.End();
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
