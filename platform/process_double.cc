// The process's environment and console, the test doubles put in their place, or the request
// being answered.
#include "platform/internal/real_process.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Null means no double is installed and the real environment answers. These are plain pointers
// without ownership or locking.
Environment* currentEnvironment = nullptr;
Console* currentConsole = nullptr;
// When set, the request pair wins over the pair above.
Environment* requestEnvironment = nullptr;
Console* requestConsole = nullptr;

// The innermost KeptWorkingDirectory alive.
const KeptWorkingDirectory* keptWorkingDirectory = nullptr;

}  // namespace

std::optional<std::u16string> WorkingDirectory() {
  // The kept value is returned even when it is an empty optional, so a failed lookup stays failed
  // while the object lives.
  if (keptWorkingDirectory != nullptr) return keptWorkingDirectory->wide_;
  return internal::SystemWorkingDirectory();
}

std::optional<std::string> WorkingDirectoryNarrow() {
  if (keptWorkingDirectory != nullptr) return keptWorkingDirectory->narrow_;
  return internal::SystemWorkingDirectoryNarrow();
}

// The values are read before this object is registered, so a nested one copies what the outer one
// kept instead of asking the system again.
KeptWorkingDirectory::KeptWorkingDirectory()
    : wide_(WorkingDirectory()), narrow_(WorkingDirectoryNarrow()), outer_(keptWorkingDirectory) {
  keptWorkingDirectory = this;
}

// Objects must end in reverse order of creation, or this puts back a pointer to a dead one.
KeptWorkingDirectory::~KeptWorkingDirectory() { keptWorkingDirectory = outer_; }

// Skips the request's environment, which only ProcessEnvironment consults.
Environment& StartEnvironment() {
  return currentEnvironment != nullptr ? *currentEnvironment : internal::RealEnvironment();
}
Environment& ProcessEnvironment() {
  return requestEnvironment != nullptr ? *requestEnvironment : StartEnvironment();
}
Console& ProcessConsole() {
  if (requestConsole != nullptr) return *requestConsole;
  return currentConsole != nullptr ? *currentConsole : internal::RealConsole();
}

// Saving the previous pair lets doubles nest. Both arguments must outlive this object, as only
// their addresses are kept.
ScopedProcessDouble::ScopedProcessDouble(Environment& environment, Console& console)
    : previousEnvironment_(currentEnvironment), previousConsole_(currentConsole) {
  currentEnvironment = &environment;
  currentConsole = &console;
}
ScopedProcessDouble::~ScopedProcessDouble() {
  currentEnvironment = previousEnvironment_;
  currentConsole = previousConsole_;
}

ScopedRequest::ScopedRequest(Environment& environment, Console& console)
    : previousEnvironment_(requestEnvironment), previousConsole_(requestConsole) {
  requestEnvironment = &environment;
  requestConsole = &console;
}
ScopedRequest::~ScopedRequest() {
  requestEnvironment = previousEnvironment_;
  requestConsole = previousConsole_;
}

}  // namespace platform
