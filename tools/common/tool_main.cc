#include "tools/common/tool_main.h"

#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace tools {

int RunTool(int argc, char** argv, std::u16string_view tool, int (*run)(), int failureStatus) {
  platform::RecordStart(argc, argv);
  try {
    return run();
  } catch (...) {
    platform::WriteErrorText(std::u16string(tool) + u": out of memory\n");
    return failureStatus;
  }
}

}  // namespace tools
