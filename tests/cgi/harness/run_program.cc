#include <cstring>
#include <string>
#include <string_view>

#include "platform/spawn/spawn.h"
#include "tests/cgi/harness/harness.h"
#include "tests/cgi/harness/launch.h"

namespace cgitest {

Run RunProgram(const Call& call) {
  platform::spawn::Request request =
      MakeSpawnRequest(call, MakeLauncher(HostEnvironment), HostEnvironment);
  platform::spawn::Result child = platform::spawn::Run(request);
  Run run;
  if (!child.started) {
    run.errors = "cannot start " + request.program + ": " + std::strerror(child.startError);
    return run;
  }
  run.output = std::move(child.output);
  run.errors = std::move(child.errors);
  run.status = child.signalled ? 128 + child.signal : child.exitStatus;
  return run;
}

std::filesystem::path ProgramPath(std::string_view name) {
  return ProgramPathFor(name, MakeLauncher(HostEnvironment));
}

bool UnderEmulator() { return !MakeLauncher(HostEnvironment).emulator.empty(); }
bool UnderWrapper() { return !MakeLauncher(HostEnvironment).wrapper.empty(); }

}  // namespace cgitest
