// The running process's own environment and console, made by each platform's implementation.
// ProcessEnvironment() and ProcessConsole() hand these out unless a test double stands in.
#pragma once

#include "platform/platform.h"

namespace platform::internal {

Environment& RealEnvironment();
Console& RealConsole();

// The working directory as the system gives it now.
std::optional<std::u16string> SystemWorkingDirectory();
std::optional<std::string> SystemWorkingDirectoryNarrow();

}  // namespace platform::internal
