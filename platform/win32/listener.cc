#include "platform/listener.h"

#include "platform/win32/windows_api.h"

namespace platform {

// IIS starts a FastCGI program with the server end of a named pipe as its standard input and
// names the pipe in _FCGI_X_PIPE_. Each connection is one ConnectNamedPipe on that handle; it
// ends with DisconnectNamedPipe, and the same handle waits for the next one. The handle is the
// process's, so nothing here closes it.
struct StreamConnection::State {
  HANDLE pipe = INVALID_HANDLE_VALUE;
};

struct Listener::State {
  HANDLE pipe = INVALID_HANDLE_VALUE;
};

StreamConnection::StreamConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
StreamConnection::StreamConnection(StreamConnection&&) noexcept = default;
StreamConnection& StreamConnection::operator=(StreamConnection&&) noexcept = default;
StreamConnection::~StreamConnection() {
  if (state_ && state_->pipe != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(state_->pipe);
    DisconnectNamedPipe(state_->pipe);
  }
}

// The pipe has no wait with a time limit of its own; IIS watches its programs' idle time.
std::optional<std::string> StreamConnection::Read(std::size_t maxBytes,
                                                  std::chrono::milliseconds /*idle*/) {
  std::string bytes(maxBytes, '\0');
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(maxBytes > 0x7FFFFFFF ? 0x7FFFFFFF : maxBytes);
  if (!ReadFile(state_->pipe, bytes.data(), asked, &got, nullptr) || got == 0) {
    return std::nullopt;
  }
  bytes.resize(got);
  return bytes;
}

bool StreamConnection::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(bytes.size() > 0x7FFFFFFF ? 0x7FFFFFFF : bytes.size());
    if (!WriteFile(state_->pipe, bytes.data(), asked, &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

Listener::Listener(std::unique_ptr<State> state) : state_(std::move(state)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

std::optional<Listener> Listener::FromStandardInput() {
  // Only the variable IIS sets says so: a CGI host pipes the request body in as well.
  if (GetEnvironmentVariableW(L"_FCGI_X_PIPE_", nullptr, 0) == 0) return std::nullopt;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return std::nullopt;
  if (GetFileType(input) != FILE_TYPE_PIPE) return std::nullopt;
  auto state = std::make_unique<State>();
  state->pipe = input;
  return Listener(std::move(state));
}

std::optional<Listener> Listener::FromServiceManager() { return std::nullopt; }

Listener::Opened Listener::Open(std::string_view address, bool /*anyAddress*/) {
  Opened opened;
  opened.error = "cannot listen on " + std::string(address) +
                 ": on Windows the FastCGI mode runs under IIS, which hands over its pipe";
  return opened;
}

std::optional<StreamConnection> Listener::Accept() {
  if (!ConnectNamedPipe(state_->pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
    return std::nullopt;
  }
  auto state = std::make_unique<StreamConnection::State>();
  state->pipe = state_->pipe;
  return StreamConnection(std::move(state));
}

}  // namespace platform
