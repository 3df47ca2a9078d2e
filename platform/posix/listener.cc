/*
 * Listens on a Unix or TCP socket and exchanges bytes with the peers that connect. The listening
 * socket is either inherited, on standard input or from the service manager, or opened from an
 * address text; in each case Wrap hands its descriptor to a Listener. Accept then makes a
 * StreamConnection with a descriptor of its own, which stays usable after the listener is gone.
 * Each State owns its descriptor, so destroying the object closes the socket. A moved-from object
 * has a null state and must not be used for reading, writing or accepting.
 */
#include "platform/listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/file_descriptor.h"

namespace platform {

struct StreamConnection::State {
  posix::FileDescriptor fd;
  // A web server sends its request as soon as it has connected, so the first read of a
  // connection usually finds the bytes there and need not wait for them first.
  bool firstRead = true;
};

struct Listener::State {
  posix::FileDescriptor fd;
};

namespace {

// How many connections may queue up before Accept takes them; the system may cap it lower.
constexpr int kBacklog = 128;

// A file, pipe or terminal fails getsockopt, and a socket on which listen was not called reports
// 0, so both give false.
bool IsListeningSocket(int fd) {
  int accepting = 0;
  socklen_t length = sizeof accepting;
  return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) == 0 && accepting != 0;
}

Listener Wrap(posix::FileDescriptor fd) {
  auto state = std::make_unique<Listener::State>();
  state->fd = std::move(fd);
  return Listener(std::move(state));
}

// Reads errno, so call it before anything else can change that.
std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

bool IsLoopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    // The network's first byte is the highest after ntohl: 0x7F000001 shifted right by 24 gives
    // 127, so the whole 127 block counts as loopback.
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  return false;
}

Listener::Opened OpenUnixSocket(const std::string& path) {
  Listener::Opened opened;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing zero, which the copy below includes: a 108-byte field
  // takes at most 107 characters.
  if (path.size() >= sizeof address.sun_path) {
    opened.error = "socket path too long: " + path;
    return opened;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket left by an earlier run is replaced; any other file in its place is kept.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      opened.error = path + " exists and is not a socket";
      return opened;
    }
    if (::unlink(path.c_str()) != 0) {
      opened.error = SystemError("cannot replace " + path);
      return opened;
    }
  }
  posix::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    opened.error = SystemError("socket");
    return opened;
  }
  // The socket file is made readable and writable by its owner and group only, from the start.
  const mode_t previous = ::umask(0117);
  // bind creates the socket file, so the mask has to be in place around this call: 0777 without
  // 0117 allows at most 0660.
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  ::umask(previous);
  if (bound != 0) {
    // SystemError reads errno, so the value bind left is put back after the second umask call.
    errno = bindError;
    opened.error = SystemError("cannot bind " + path);
    return opened;
  }
  if (::listen(fd.get(), kBacklog) != 0) {
    opened.error = SystemError("cannot listen on " + path);
    return opened;
  }
  opened.listener = Wrap(std::move(fd));
  return opened;
}

Listener::Opened OpenTcpSocket(const std::string& host, const std::string& port,
                               bool anyAddress) {
  Listener::Opened opened;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // With a null host, AI_PASSIVE yields the address that stands for all interfaces. AI_NUMERICSERV
  // takes the port as a number, with no lookup of service names.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int looked = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints,
                                   &found);
  if (looked != 0) {
    opened.error = "cannot resolve " + host + ":" + port + ": " + ::gai_strerror(looked);
    return opened;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  const addrinfo* address = addresses.get();
  // The first address found is the one checked here and bound below. An empty host resolves to all
  // interfaces, so it is refused unless anyAddress is set.
  if (!anyAddress && !IsLoopback(address->ai_addr)) {
    opened.error = host + " is not a loopback address (--fastcgi-any-address allows it)";
    return opened;
  }
  posix::FileDescriptor fd(
      ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
  if (!fd.valid()) {
    opened.error = SystemError("socket");
    return opened;
  }
  // Lets a restarted server bind its port again while connections of the earlier run are still
  // winding down.
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd.get(), address->ai_addr, address->ai_addrlen) != 0 ||
      ::listen(fd.get(), kBacklog) != 0) {
    opened.error = SystemError("cannot listen on " + host + ":" + port);
    return opened;
  }
  opened.listener = Wrap(std::move(fd));
  return opened;
}

}  // namespace

StreamConnection::StreamConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
StreamConnection::StreamConnection(StreamConnection&&) noexcept = default;
StreamConnection& StreamConnection::operator=(StreamConnection&&) noexcept = default;
// Defined here, where State is complete, because the unique_ptr must be able to delete it.
StreamConnection::~StreamConnection() = default;

// The end of the stream, an error and a wait longer than `idle` all give nullopt. The view
// returned points into `buffer`, which must not be empty: a read of 0 bytes would look like the
// end.
std::optional<std::string_view> StreamConnection::Read(std::span<char> buffer,
                                                       std::chrono::milliseconds idle) {
  const int fd = state_->fd.get();
  // The flag is cleared whatever this attempt brings, so later reads go straight to poll.
  if (std::exchange(state_->firstRead, false)) {
    for (;;) {
      const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) return std::string_view(buffer.data(), static_cast<std::size_t>(got));
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return std::nullopt;
      break;  // nothing there yet: wait as for any other read
    }
  }
  pollfd waiting{fd, POLLIN, 0};
  for (;;) {
    // A signal starts the wait anew with the full `idle` time. A negative time waits without
    // limit.
    const int ready = ::poll(&waiting, 1, static_cast<int>(idle.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    break;
  }
  // poll also reports a hangup or an error as ready; this read then tells it from data by
  // returning 0 or less.
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    return std::string_view(buffer.data(), static_cast<std::size_t>(got));
  }
}

bool StreamConnection::WriteAll(std::span<const std::string_view> parts) {
  // The most parts handed to one call; more are sent by the calls after it.
  constexpr std::size_t kMostPartsPerCall = 64;
  std::size_t first = 0;  // the first part not sent whole
  std::size_t sentOfFirst = 0;
  for (;;) {
    iovec vectors[kMostPartsPerCall];
    std::size_t count = 0;
    for (std::size_t i = first; i < parts.size() && count < kMostPartsPerCall; ++i) {
      // The first unfinished part resumes after the bytes already sent; the others go from their
      // start.
      const std::string_view part = parts[i].substr(i == first ? sentOfFirst : 0);
      if (part.empty()) continue;
      vectors[count++] = {const_cast<char*>(part.data()), part.size()};
    }
    // Nothing was collected, so what remains is empty or there are no parts left: the work is
    // done.
    if (count == 0) return true;
    msghdr message{};
    message.msg_iov = vectors;
    message.msg_iovlen = count;
    // MSG_NOSIGNAL: a server that has gone away ends this connection, not the process.
    const ssize_t sent = ::sendmsg(state_->fd.get(), &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // Moves the position past what was sent. With parts of 5, 0 and 7 bytes and 8 sent, it passes
    // the first two and stops at byte 3 of the third, where the next call goes on.
    for (std::size_t left = static_cast<std::size_t>(sent); left > 0;) {
      const std::size_t rest = parts[first].size() - sentOfFirst;
      if (left < rest) {
        sentOfFirst += left;
        break;
      }
      left -= rest;
      ++first;
      sentOfFirst = 0;
    }
  }
}

Listener::Listener(std::unique_ptr<State> state) : state_(std::move(state)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

std::optional<Listener> Listener::FromStandardInput() {
  if (!IsListeningSocket(STDIN_FILENO)) return std::nullopt;
  // The Listener now owns descriptor 0 and closes it when it goes.
  return Wrap(posix::FileDescriptor(STDIN_FILENO));
}

std::optional<Listener> Listener::FromServiceManager() {
  // The service manager's own variables of the process, not a request's.
  const char* pid = std::getenv("LISTEN_PID");
  const char* fds = std::getenv("LISTEN_FDS");
  if (pid == nullptr || fds == nullptr) return std::nullopt;
  // A child process may inherit these variables; the process number tells whether the sockets were
  // meant for this one.
  if (std::strtol(pid, nullptr, 10) != static_cast<long>(::getpid())) return std::nullopt;
  if (std::strtol(fds, nullptr, 10) < 1) return std::nullopt;
  // Handed-over descriptors start after standard input, output and error. Further ones are left
  // alone.
  constexpr int kFirstHandedOver = 3;
  if (!IsListeningSocket(kFirstHandedOver)) return std::nullopt;
  return Wrap(posix::FileDescriptor(kFirstHandedOver));
}

Listener::Opened Listener::Open(std::string_view address, bool anyAddress) {
  const std::string text(address);
  const std::size_t colon = text.rfind(':');
  // A slash or the lack of a colon makes it a Unix socket path, so "/run/a:1" is a path. Otherwise
  // the last colon splits it: "[::1]:9000" gives host "::1" and port "9000".
  if (text.find('/') != std::string::npos || colon == std::string::npos) {
    return OpenUnixSocket(text);
  }
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return OpenTcpSocket(host, text.substr(colon + 1), anyAddress);
}

std::optional<StreamConnection> Listener::Accept() {
  for (;;) {
    const int fd = ::accept4(state_->fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      auto state = std::make_unique<StreamConnection::State>();
      state->fd = posix::FileDescriptor(fd);
      return StreamConnection(std::move(state));
    }
    // A signal, or a peer that gave up before it was accepted, does not end the listening; the
    // next connection is awaited. Other errors give nullopt.
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
    return std::nullopt;
  }
}

}  // namespace platform
