#include "platform/listener.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/handle.h"
#include "platform/win32/windows_api.h"

namespace platform {

// How IIS runs a FastCGI program: it creates a named pipe (duplex, byte mode, one instance),
// starts the program with the server end of that pipe as its standard input handle and the
// pipe's name in _FCGI_X_PIPE_, and then connects to the pipe itself as its client (CreateFileW
// on the name). The program takes each connection with ConnectNamedPipe on its standard input,
// reads and writes FastCGI records on it, ends it with FlushFileBuffers (which waits until IIS
// has read the answer) and DisconnectNamedPipe, and waits for the next connection on the same
// handle. The handle is the process's, so nothing here closes it. Other servers that run
// FastCGI programs on Windows the same way work as well; a pipe on standard input without
// that variable (how a CGI host passes the request body) leaves the program a CGI program.
//
// Whoever creates the pipe decides whether its handle is made for overlapped I/O, and a
// program cannot ask. So every call here passes an OVERLAPPED with an event of its own and
// then waits for its result: on an overlapped handle the call returns at once and the wait
// does the waiting, on a synchronous one the call ends before it returns. (A call without an
// OVERLAPPED on an overlapped handle may report that it has ended when it has not.) A read
// with a time limit exists only for overlapped handles, so the idle limit is kept the same way
// for both: PeekNamedPipe, which never waits, is asked after short pauses until bytes are
// there, the other end has gone (a broken pipe) or the idle time has passed; the read that
// follows asks for no more than has arrived, so it never waits either. Like a socket on POSIX,
// a write waits as long as the server does not read.
struct StreamConnection::State {
  HANDLE pipe = INVALID_HANDLE_VALUE;
};

struct Listener::State {
  HANDLE pipe = INVALID_HANDLE_VALUE;
};

namespace {

constexpr DWORD kLargestCall = 0x7FFFFFFF;
// The longest pause between two looks at an idle pipe: a request that arrives while the
// connection waits is taken up within this time.
constexpr DWORD kLongestPause = 10;

// One call on the pipe, begun with its own OVERLAPPED and event.
class PipeCall {
 public:
  PipeCall() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    overlapped_.hEvent = event_.get();
  }
  bool ready() const { return event_.valid(); }
  OVERLAPPED* overlapped() { return &overlapped_; }

  // Waits for the call that returned `begun` to end: the bytes it moved, or nothing when it
  // failed. Call right after the call, before anything else changes the last error.
  std::optional<DWORD> Finish(HANDLE pipe, BOOL begun) {
    if (!begun && ::GetLastError() != ERROR_IO_PENDING) return std::nullopt;
    DWORD moved = 0;
    if (!::GetOverlappedResult(pipe, &overlapped_, &moved, TRUE)) return std::nullopt;
    return moved;
  }

 private:
  win32::KernelHandle event_;
  OVERLAPPED overlapped_{};
};

// Waits until bytes have arrived: how many, or nothing when the other end has gone or nothing
// came within `idle`.
std::optional<DWORD> WaitForBytes(HANDLE pipe, std::chrono::milliseconds idle) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(idle.count());
  DWORD pause = 0;
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return std::nullopt;
    if (available > 0) return available;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return std::nullopt;
    pause = std::min<DWORD>(pause * 2 + 1, kLongestPause);
    ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause, deadline - now)));
  }
}

}  // namespace

StreamConnection::StreamConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
StreamConnection::StreamConnection(StreamConnection&&) noexcept = default;
StreamConnection& StreamConnection::operator=(StreamConnection&&) noexcept = default;
StreamConnection::~StreamConnection() {
  if (state_ && state_->pipe != INVALID_HANDLE_VALUE) {
    // Bytes the server has not read yet would be lost by the disconnect alone.
    ::FlushFileBuffers(state_->pipe);
    ::DisconnectNamedPipe(state_->pipe);
  }
}

std::optional<std::string_view> StreamConnection::Read(std::span<char> buffer,
                                                       std::chrono::milliseconds idle) {
  const std::optional<DWORD> available = WaitForBytes(state_->pipe, idle);
  if (!available) return std::nullopt;
  const DWORD asked = static_cast<DWORD>(
      std::min<std::size_t>({buffer.size(), static_cast<std::size_t>(*available), kLargestCall}));
  PipeCall call;
  if (asked == 0 || !call.ready()) return std::nullopt;
  const BOOL begun = ::ReadFile(state_->pipe, buffer.data(), asked, nullptr, call.overlapped());
  const std::optional<DWORD> got = call.Finish(state_->pipe, begun);
  if (!got || *got == 0) return std::nullopt;
  return std::string_view(buffer.data(), *got);
}

bool StreamConnection::WriteAll(std::span<const std::string_view> parts) {
  // A pipe takes one buffer per call: several parts are put together first.
  std::string joined;
  std::string_view bytes = parts.empty() ? std::string_view() : parts.front();
  if (parts.size() > 1) {
    for (const std::string_view part : parts) joined.append(part);
    bytes = joined;
  }
  while (!bytes.empty()) {
    PipeCall call;
    if (!call.ready()) return false;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kLargestCall));
    const BOOL begun = ::WriteFile(state_->pipe, bytes.data(), asked, nullptr, call.overlapped());
    const std::optional<DWORD> written = call.Finish(state_->pipe, begun);
    if (!written || *written == 0) return false;
    bytes.remove_prefix(*written);
  }
  return true;
}

Listener::Listener(std::unique_ptr<State> state) : state_(std::move(state)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

std::optional<Listener> Listener::FromStandardInput() {
  // Only the variable IIS sets says so: a CGI host pipes the request body in as well.
  if (::GetEnvironmentVariableW(L"_FCGI_X_PIPE_", nullptr, 0) <= 1) return std::nullopt;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return std::nullopt;
  if (::GetFileType(input) != FILE_TYPE_PIPE) return std::nullopt;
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
  for (;;) {
    PipeCall call;
    if (!call.ready()) return std::nullopt;
    const BOOL begun = ::ConnectNamedPipe(state_->pipe, call.overlapped());
    const DWORD error = begun ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_NO_DATA) {
      // A client connected and went away before it was taken: clear its place and wait again.
      if (!::DisconnectNamedPipe(state_->pipe)) return std::nullopt;
      continue;
    }
    // A client that connected before the call is connected already.
    if (error != ERROR_PIPE_CONNECTED) {
      ::SetLastError(error);
      if (!call.Finish(state_->pipe, begun)) return std::nullopt;
    }
    auto state = std::make_unique<StreamConnection::State>();
    state->pipe = state_->pipe;
    return StreamConnection(std::move(state));
  }
}

}  // namespace platform
