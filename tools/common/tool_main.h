// The start and end every admin tool shares.
#pragma once

#include <string_view>

namespace tools {

// Records the start (arguments, binary standard streams), refuses a start by a web server
// (RefuseWebServerStart: exit 2, before the command line or standard input is read), runs the
// tool's flow and returns its exit status. When memory runs out, "<tool>: out of memory" goes
// to standard error and the status is `failureStatus`.
int RunTool(int argc, char** argv, std::u16string_view tool, int (*run)(), int failureStatus);

}  // namespace tools
