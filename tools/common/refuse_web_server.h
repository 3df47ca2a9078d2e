// The first check of every admin tool (bnpasswd, bnforms, bnsite): an admin tool is never a CGI
// program. A web server sets GATEWAY_INTERFACE for every program it starts, and a tool copied
// or linked into a CGI folder would otherwise take a request's query words for its own
// arguments (Apache and IIS hand a query without '=' on as the command line): anyone could add
// or delete users or read the posted forms.
#pragma once

#include <optional>
#include <string_view>

namespace tools {

// The exit status of a refused start, the one the tools give for a wrong command line.
inline constexpr int kStartedByWebServer = 2;

// When GATEWAY_INTERFACE is set (even empty), writes one line naming the tool to standard error
// and returns kStartedByWebServer; nothing goes to standard output. Otherwise returns empty and
// does nothing. Call it first in main(), before the command line or standard input is read.
std::optional<int> RefuseWebServerStart(std::u16string_view tool);

}  // namespace tools
