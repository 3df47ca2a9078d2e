#include <cstring>
#include <string>
#include <string_view>

#include "platform/spawn/spawn.h"
#include "tests/cgi/harness/harness.h"
#include "tests/cgi/harness/launch.h"

namespace cgitest {

namespace {

// Under Wine, a start now and then fails before the program runs (status 1, nothing written),
// most often on a loaded machine. The programs themselves never end with status 1, so such a
// run is started again, at most twice; a program that really fails still fails every time.
bool IsEmulatorStartFailure(const Launcher& launcher, const platform::spawn::Result& child) {
  return !launcher.emulator.empty() && child.started && !child.signalled &&
         child.exitStatus == 1 && child.output.empty();
}

}  // namespace

Run RunProgram(const Call& call) {
  const Launcher launcher = MakeLauncher(HostEnvironment);
  platform::spawn::Request request = MakeSpawnRequest(call, launcher, HostEnvironment);
  platform::spawn::Result child = platform::spawn::Run(request);
  for (int retry = 0; retry < 2 && IsEmulatorStartFailure(launcher, child); ++retry) {
    child = platform::spawn::Run(request);
  }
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
