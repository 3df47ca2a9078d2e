/*
 * Rewrites a harness call so that setpriv starts its program as uid and gid 65534, and gives a
 * reason when this machine can't do so, which callers check first.
 */
#include "tests/cgi/hostile/unprivileged.h"

#include <filesystem>
#include <utility>

namespace hostile {

std::string WhyNoUnprivilegedRuns() {
  if (cgitest::UnderEmulator()) return "the programs run under an emulator";
  if (!std::filesystem::exists("/usr/bin/setpriv")) return "needs setpriv";
  // Only root can change to another user; anyone else has the permissions bite already.
  const cgitest::Run id = cgitest::RunProgram({"/usr/bin/id", ".", {}, {}, {"-u"}});
  if (id.output != "0\n") return "needs root to run as another user";
  return {};
}

cgitest::Call AsUnprivileged(cgitest::Call call) {
  // The program's path has to go into the list before call.program is overwritten below; the
  // call's own arguments follow it.
  std::vector<std::string> arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        cgitest::ProgramPath(call.program).string()};
  arguments.insert(arguments.end(), call.arguments.begin(), call.arguments.end());
  call.program = "/usr/bin/setpriv";
  call.arguments = std::move(arguments);
  return call;
}

}  // namespace hostile
