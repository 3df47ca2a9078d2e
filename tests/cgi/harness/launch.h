// How a Call becomes a started child: where the programs are, through which emulator, and which
// variables the emulator needs besides the call's own. Kept apart from the starting itself so
// that it can be checked without an emulator at hand.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spawn/spawn.h"
#include "tests/cgi/harness/harness.h"

namespace cgitest {

// Reads a variable of the test's own environment; nullopt when it is not set.
using HostVariable = std::function<std::optional<std::string>(std::string_view name)>;

// The getenv of the test process.
std::optional<std::string> HostEnvironment(std::string_view name);

struct Launcher {
  std::string programDir;             // folder of the built programs
  std::string suffix;                 // ".exe" in the Windows build
  std::vector<std::string> emulator;  // the emulator's command words; empty: run directly
  // A command that runs the program in another way than a CGI start (for example through its
  // FastCGI mode): its words come first, then the emulator's, the program and the arguments.
  std::vector<std::string> wrapper;
};

// The build's launcher, with CGI_PROGRAM_DIR, CGI_PROGRAM_SUFFIX, CGI_EMULATOR and CGI_WRAPPER
// taken from `host` where set (an empty CGI_EMULATOR means none). Emulator and wrapper texts are
// split at blanks and ';'.
Launcher MakeLauncher(const HostVariable& host);

// programDir "/" name suffix; a name holding a '/' as it stands.
std::string ProgramPathFor(std::string_view name, const Launcher& launcher);

// The child to start for the call: the program (made absolute) with the call's arguments, or the
// emulator with the program and the arguments; the call's environment, followed under an emulator
// by the variables it needs that the call does not set.
platform::spawn::Request MakeSpawnRequest(const Call& call, const Launcher& launcher,
                                          const HostVariable& host);

}  // namespace cgitest
