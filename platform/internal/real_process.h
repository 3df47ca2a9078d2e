// The running process's own environment and console, made by each platform's implementation.
// ProcessEnvironment() and ProcessConsole() hand these out unless a test double stands in.
#pragma once

#include "platform/platform.h"

namespace platform::internal {

Environment& RealEnvironment();
Console& RealConsole();

}  // namespace platform::internal
