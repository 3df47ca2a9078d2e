/*
 * Detects a start by a web server from one environment variable and turns it into an exit status
 * for the caller.
 */
#include "tools/common/refuse_web_server.h"

#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace tools {

std::optional<int> RefuseWebServerStart(std::u16string_view tool) {
  // Only the presence of the variable is tested; its value is not looked at.
  if (!platform::ProcessEnvironment().GetNarrow("GATEWAY_INTERFACE")) return std::nullopt;
  platform::WriteErrorText(std::u16string(tool) +
                           u": refused: started by a web server (GATEWAY_INTERFACE is set); "
                           u"admin tools run only from a shell\n");
  return kStartedByWebServer;
}

}  // namespace tools
