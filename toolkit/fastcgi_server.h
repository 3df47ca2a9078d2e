// The FastCGI mode: one process answers request after request, each with exactly the bytes its
// CGI run would write.
//
// For each request the program's whole CGI flow runs with the request's variables as the
// environment, its body as standard input and its answer going out as STDOUT records, through
// the same platform interface the CGI mode reads; nothing of one request is left for the next.
// The working directory, the settings and the program's start-up state are the process's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/listener.h"
#include "toolkit/fastcgi_connection.h"

namespace toolkit::fastcgi {

// How the program was started.
struct StartMode {
  enum class Kind {
    kCgi,       // one request from the environment and standard input, as a CGI program
    kFastCgi,   // a responder: `listener` holds where the connections come from
    kRefused,   // a FastCGI start that cannot be served; `error` says why
  };
  Kind kind = Kind::kCgi;
  std::optional<platform::Listener> listener;
  std::string error;
};

// Decides from the command line (`--fastcgi ADDRESS`, with `--fastcgi-any-address` to allow an
// address that is not a loopback one) and from what the process was handed (a listening socket
// as standard input, a socket from the service manager, IIS's pipe). A process started for a
// CGI request (GATEWAY_INTERFACE or REQUEST_METHOD set) is always a CGI program.
StartMode ChooseStartMode(const std::vector<std::u16string>& arguments);

// Answers every request on every connection until the listener fails. A connection that sends
// nothing for 30 s is closed.
void Serve(platform::Listener& listener, const std::function<void()>& answer,
           const Limits& limits);

// Runs the program as it was started: `answer` (the whole flow for one request, returning the
// exit status) once as a CGI program, or for each request that arrives as a FastCGI responder,
// with request bodies kept to what `maxBodyBytes` gives and one byte more (asked only when the
// program serves FastCGI, so a CGI run does no work for it). A FastCGI start that cannot be
// served says why on standard error and gives exit status 2.
int RunCgiOrFastCgi(const std::function<int()>& answer,
                    const std::function<std::size_t()>& maxBodyBytes);

}  // namespace toolkit::fastcgi
