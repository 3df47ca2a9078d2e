/*
 * Wraps a tool's flow so that a refused start, a normal end and an exception all become an exit
 * status.
 */
#include "tools/common/tool_main.h"

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "tools/common/refuse_web_server.h"

namespace tools {

int RunTool(int argc, char** argv, std::u16string_view tool, int (*run)(), int failureStatus) {
  // Comes first because run() takes its arguments from what is recorded here.
  platform::RecordStart(argc, argv);
  try {
    if (const std::optional<int> refused = RefuseWebServerStart(tool)) return *refused;
    return run();
  } catch (...) {
    platform::WriteErrorText(std::u16string(tool) + u": out of memory\n");
    return failureStatus;
  }
}

}  // namespace tools
