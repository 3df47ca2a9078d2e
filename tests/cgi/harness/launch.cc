/*
 * Turns a Call into the request for a child process, without starting it. The build's constants
 * give the default launcher, and variables read through `host` replace its parts one by one; the
 * request then joins that launcher with the call. Since `host` is passed in, a caller can supply
 * other variables than those of the running process.
 */
#include "tests/cgi/harness/launch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cgitest {
namespace {

// The variables Wine needs to find its prefix, its server and its display.
constexpr std::string_view kEmulatorVariables[] = {
    "WINEPREFIX", "WINEDEBUG", "WINESERVER", "WINEDLLOVERRIDES", "HOME", "PATH", "DISPLAY"};

// Neighbouring separators give no empty words: in "a; b" the piece between the ';' and the blank
// has length 0 and is dropped. An empty text gives an empty list, which for the emulator means a
// direct start.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" ;", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

bool CallSets(const Call& call, std::string_view name) {
  return std::any_of(call.environment.begin(), call.environment.end(),
                     [&](const auto& variable) { return variable.first == name; });
}

}  // namespace

std::optional<std::string> HostEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Launcher MakeLauncher(const HostVariable& host) {
  Launcher launcher{SITE_CGI_BIN_DIR, SITE_CGI_EXE_SUFFIX, SplitWords(SITE_CGI_EMULATOR), {}};
  if (auto dir = host("CGI_PROGRAM_DIR")) launcher.programDir = *dir;
  if (auto suffix = host("CGI_PROGRAM_SUFFIX")) launcher.suffix = *suffix;
  if (auto emulator = host("CGI_EMULATOR")) launcher.emulator = SplitWords(*emulator);
  if (auto wrapper = host("CGI_WRAPPER")) launcher.wrapper = SplitWords(*wrapper);
  return launcher;
}

std::string ProgramPathFor(std::string_view name, const Launcher& launcher) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  return launcher.programDir + "/" + std::string(name) + launcher.suffix;
}

platform::spawn::Request MakeSpawnRequest(const Call& call, const Launcher& launcher,
                                          const HostVariable& host) {
  platform::spawn::Request request;
  // Resolved against the test's current folder here, because the child starts in the call's
  // folder, where a relative path would lead elsewhere.
  std::string program = std::filesystem::absolute(ProgramPathFor(call.program, launcher)).string();
  std::vector<std::string> command = launcher.wrapper;
  command.insert(command.end(), launcher.emulator.begin(), launcher.emulator.end());
  command.push_back(program);
  // The list holds at least the program, so front() is valid; the first word of wrapper, emulator
  // or program is what gets started.
  request.program = command.front();
  request.arguments.assign(command.begin() + 1, command.end());
  request.arguments.insert(request.arguments.end(), call.arguments.begin(), call.arguments.end());

  request.environment = call.environment;
  if (!launcher.emulator.empty()) {
    for (std::string_view name : kEmulatorVariables) {
      if (CallSets(call, name)) continue;
      // A variable the host does not set is left out, not passed on as empty.
      if (auto value = host(name)) request.environment.emplace_back(name, *value);
    }
    if (!CallSets(call, "LANG")) request.environment.emplace_back("LANG", "C.UTF-8");
  }
  request.workingDirectory = call.workingDirectory.string();
  request.input = call.input;
  return request;
}

}  // namespace cgitest
