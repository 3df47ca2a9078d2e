// Where a long-running program receives its connections from the web server: a listening
// socket (POSIX) or the server's named pipe (Windows), and the byte stream of one accepted
// connection.
//
// A listener is found in one of three ways: handed over as standard input (how a web server
// or a process manager starts a FastCGI program on POSIX; on Windows, the named pipe that the
// environment names, as IIS hands it), handed over by the service manager (LISTEN_FDS), or
// opened on an address given on the command line. Whoever reaches the listener chooses every
// variable of a request, so an address is a unix socket path (made with mode 0660) or a
// loopback host:port unless any address is expressly allowed.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

class StreamConnection {
 public:
  struct State;
  explicit StreamConnection(std::unique_ptr<State> state);
  StreamConnection(StreamConnection&&) noexcept;
  StreamConnection& operator=(StreamConnection&&) noexcept;
  ~StreamConnection();  // closes the connection

  // Waits at most `idle` for bytes and reads those that have arrived into `buffer` (at most its
  // size; the buffer need not be cleared first); returns the bytes read, a view into `buffer`.
  // Empty optional at the end of the stream, on an error, or when nothing came in time.
  std::optional<std::string_view> Read(std::span<char> buffer, std::chrono::milliseconds idle);
  // Writes every byte of the parts, in order, before it returns, gathered into as few system
  // calls as the stream takes; false when the peer has gone.
  bool WriteAll(std::span<const std::string_view> parts);
  bool WriteAll(std::string_view bytes) { return WriteAll(std::span(&bytes, 1)); }

 private:
  std::unique_ptr<State> state_;
};

class Listener {
 public:
  struct State;
  explicit Listener(std::unique_ptr<State> state);
  Listener(Listener&&) noexcept;
  Listener& operator=(Listener&&) noexcept;
  ~Listener();

  // The listener the web server handed over as standard input, if it did.
  static std::optional<Listener> FromStandardInput();
  // The first socket the service manager handed over (LISTEN_PID is this process and
  // LISTEN_FDS at least 1), if it did. Always empty on Windows.
  static std::optional<Listener> FromServiceManager();

  struct Opened;
  // Opens a listener on `address`: a path (a unix socket, made with mode 0660; a socket file
  // left by an earlier run is replaced, any other file is not) or host:port. A host other than
  // a loopback one is refused unless `anyAddress`.
  static Opened Open(std::string_view address, bool anyAddress);

  // Waits for the next connection; empty optional when the listener fails.
  std::optional<StreamConnection> Accept();

 private:
  std::unique_ptr<State> state_;
};

struct Listener::Opened {
  std::optional<Listener> listener;
  std::string error;  // why it could not be opened, for the operator
};

}  // namespace platform
