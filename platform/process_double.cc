// The process's environment and console, or the test doubles put in their place.
#include "platform/internal/real_process.h"
#include "platform/platform.h"

namespace platform {
namespace {

Environment* currentEnvironment = nullptr;
Console* currentConsole = nullptr;

}  // namespace

Environment& ProcessEnvironment() {
  return currentEnvironment != nullptr ? *currentEnvironment : internal::RealEnvironment();
}
Console& ProcessConsole() {
  return currentConsole != nullptr ? *currentConsole : internal::RealConsole();
}

ScopedProcessDouble::ScopedProcessDouble(Environment& environment, Console& console)
    : previousEnvironment_(currentEnvironment), previousConsole_(currentConsole) {
  currentEnvironment = &environment;
  currentConsole = &console;
}
ScopedProcessDouble::~ScopedProcessDouble() {
  currentEnvironment = previousEnvironment_;
  currentConsole = previousConsole_;
}

}  // namespace platform
